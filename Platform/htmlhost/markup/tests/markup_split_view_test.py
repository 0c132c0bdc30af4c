"""Split views in headless Chromium, through the page host: in each display
mode, open and closed, the pane stands at the markup's pane width beside the
content (compact modes keep a closed pane as a strip, the others collapse it;
overlay modes lay the open pane over the content), in the pane's background.

Usage: markup_split_view_test.py <markup_page_fixture> <screenshot>"""

import os
import sys
import tempfile

from page_browser import Session, save_screenshot, wait_until

# Mode, open, then the pane's width (None: not shown) and the content's left edge within the split view.
CASES = (
    ("Inline", True, 200, 200), ("Inline", False, None, 0),
    ("CompactInline", True, 200, 200), ("CompactInline", False, 40, 40),
    ("Overlay", True, 200, 0), ("Overlay", False, None, 0),
    ("CompactOverlay", True, 200, 40), ("CompactOverlay", False, 40, 40),
)

SPLIT = """  <SplitView x:Name="split{n}" DisplayMode="{mode}" IsPaneOpen="{open}" OpenPaneLength="200"
             CompactPaneLength="40" PaneBackground="#FF2B2B2B" Height="60">
    <SplitView.Pane><TextBlock Text="Pane {n}" Foreground="#FFFFFFFF"/></SplitView.Pane>
    <SplitView.Content><TextBlock Text="Content {n}"/></SplitView.Content>
  </SplitView>
"""


def page():
    splits = "".join(SPLIT.format(n=n, mode=mode, open=str(is_open)) for n, (mode, is_open, _, _) in enumerate(CASES))
    return ('<StackPanel xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"\n'
            '            xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" Width="600">\n' + splits +
            "</StackPanel>\n")


def parts(driver, n):
    """The split view's rectangle, and its pane's and content's (None when not shown), with the pane's colour."""
    return driver.execute_script("""
        const split = document.querySelector('[data-name="split' + arguments[0] + '"]');
        const part = (type) => {
            const e = split && split.querySelector(':scope > [data-type="' + type + '"]');
            return e && e.offsetParent !== null ? e.getBoundingClientRect().toJSON() : null;
        };
        const pane = split && split.querySelector(':scope > [data-type="SplitView.Pane"]');
        return split && {split: split.getBoundingClientRect().toJSON(), pane: part("SplitView.Pane"),
                         content: part("SplitView.Content"), colour: pane ? getComputedStyle(pane).backgroundColor : ""};
        """, n)


def main():
    fixture, screenshot = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as package:
        os.makedirs(os.path.join(package, "Split"))
        with open(os.path.join(package, "Split", "Page.xaml"), "w") as f:
            f.write(page())
        with Session([fixture, package, "ms-appx:///Split/Page.xaml"], width=700, height=700) as session:
            driver = session.driver
            wait_until(driver, lambda d: all(parts(d, n) for n in range(len(CASES))),
                       lambda d: "the split views; the page shows: %r" % d.page_source[:2000])
            for n, (mode, is_open, width, content_left) in enumerate(CASES):
                seen = parts(driver, n)
                what = "%s %s: %r" % (mode, "open" if is_open else "closed", seen)
                left = seen["split"]["left"]
                assert abs(seen["content"]["left"] - left - content_left) < 1, what
                assert abs(seen["content"]["right"] - seen["split"]["right"]) < 1, what
                if width is None:
                    assert seen["pane"] is None, what
                else:
                    assert seen["pane"] and abs(seen["pane"]["width"] - width) < 1, what
                    assert abs(seen["pane"]["left"] - left) < 1 and seen["colour"] == "rgb(43, 43, 43)", what
            save_screenshot(driver, screenshot)
    print("markup split views: ok, screenshot " + screenshot)


if __name__ == "__main__":
    main()
