"""A markup page with every kind of control in headless Chromium, through the
page host: each renders, a click, a selection, a slider value, a switch and a
check box given in the browser reach the element on the UI thread and come
back rendered, the pointer's press, entry and exit and the focus reach the
elements that handle them, a disabled button and a raw post outside a control's range
change nothing they may not, and the page's size becomes the window's.

Usage: markup_controls_test.py <markup_page_fixture> <screenshot>"""

import json
import os
import sys
import tempfile

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from page_browser import Session, named, save_screenshot, wait_until

PAGE = """<StackPanel xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
            xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" x:Name="page" Padding="16">
  <TextBlock x:Name="title" Text="Every control" FontSize="20" FontWeight="SemiBold"/>
  <Button x:Name="press" Content="Press" Click="Count"/>
  <Button x:Name="disabled" Content="Disabled" IsEnabled="False" Click="Count"/>
  <HyperlinkButton x:Name="link" Content="A link" Click="Count"/>
  <CheckBox x:Name="check" Content="Check" Click="Count"/>
  <RadioButton x:Name="first" Content="First" GroupName="pick"/>
  <RadioButton x:Name="second" Content="Second" GroupName="pick" IsChecked="True"/>
  <ToggleSwitch x:Name="switch" Header="Switch" OnContent="Running" OffContent="Stopped"/>
  <Slider x:Name="slider" Header="Level" Minimum="15" Maximum="95" Value="40"/>
  <ComboBox x:Name="combo" Header="Mode" SelectedIndex="0">
    <ComboBoxItem Content="Quiet"/>
    <ComboBoxItem Content="Balanced"/>
    <ComboBoxItem Content="Fast"/>
  </ComboBox>
  <ListView x:Name="list">
    <ListViewItem Content="One"/>
    <ListViewItem Content="Two"/>
  </ListView>
  <ProgressRing x:Name="ring" IsActive="True"/>
  <Grid x:Name="card" Padding="8" Background="#FFE0E0E0" PointerPressed="Count" PointerEntered="Count"
        PointerExited="Count">
    <TextBlock Text="A card" IsHitTestVisible="False"/>
  </Grid>
  <HyperlinkButton x:Name="focusable" Content="Focus me" GotFocus="Count" LostFocus="Count"/>
</StackPanel>
"""


def post(driver, method, *args):
    """A call as any script of the page could send it; the host's answer."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const token = new URLSearchParams(location.search).get("token");
        fetch("/call", {method: "POST", headers: {"Content-Type": "application/json", "X-Host-Token": token},
                        body: JSON.stringify({method: arguments[0], args: arguments[1]})})
            .then((r) => r.text()).then(done, (e) => done("failed: " + e));""", method, [str(a) for a in args])


def main():
    fixture, screenshot = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as package:
        os.makedirs(os.path.join(package, "Controls"))
        with open(os.path.join(package, "Controls", "Page.xaml"), "w") as page:
            page.write(PAGE)

        with Session([fixture, package, "ms-appx:///controls/page.XAML"], width=700, height=900) as session:
            driver = session.driver
            wait_until(driver, lambda d: named(d, "title") and named(d, "title").text == "Every control",
                       lambda d: "the page; it shows: %r" % d.page_source[:2000])
            assert named(driver, "press").text == "Press"
            assert named(driver, "link").tag_name == "button"
            assert named(driver, "second").find_element(By.TAG_NAME, "input").is_selected()
            assert named(driver, "switch").text.endswith("Stopped"), named(driver, "switch").text
            slider = named(driver, "slider").find_element(By.TAG_NAME, "input")
            assert (slider.get_attribute("min"), slider.get_attribute("max"), slider.get_attribute("value")) == \
                ("15", "95", "40")
            combo = Select(named(driver, "combo").find_element(By.TAG_NAME, "select"))
            assert [o.text for o in combo.options] == ["Quiet", "Balanced", "Fast"]
            assert combo.first_selected_option.text == "Quiet"
            rows = named(driver, "list").find_elements(By.CSS_SELECTOR, ".row")
            assert [r.text for r in rows] == ["One", "Two"]
            assert not named(driver, "disabled").is_enabled()

            revision = lambda d: int(d.find_element(By.TAG_NAME, "body").get_attribute("data-revision"))
            named(driver, "press").click()
            named(driver, "check").click()
            named(driver, "first").click()
            named(driver, "switch").click()
            combo.select_by_visible_text("Fast")
            named(driver, "list").find_elements(By.CSS_SELECTOR, ".row")[1].click()
            driver.execute_script("const s = arguments[0]; s.value = '70'; s.dispatchEvent(new Event('change'));",
                                  slider)
            shown = lambda d: (
                named(d, "check").find_element(By.TAG_NAME, "input").is_selected()
                and named(d, "first").find_element(By.TAG_NAME, "input").is_selected()
                and not named(d, "second").find_element(By.TAG_NAME, "input").is_selected()
                and named(d, "switch").text.endswith("Running")
                and Select(named(d, "combo").find_element(By.TAG_NAME, "select")).first_selected_option.text == "Fast"
                and "selected" in named(d, "list").find_elements(By.CSS_SELECTOR, ".row")[1].get_attribute("class")
                and named(d, "slider").find_element(By.TAG_NAME, "input").get_attribute("value") == "70")
            wait_until(driver, shown, lambda d: "the inputs shown back; the page shows: %r" % d.page_source[:3000])
            ActionChains(driver).move_to_element(named(driver, "card")).click().move_to_element(
                named(driver, "title")).perform()
            driver.execute_script("arguments[0].focus(); arguments[0].blur();", named(driver, "focusable"))
            save_screenshot(driver, screenshot)

            # What a page's script may post beyond what its controls offer.
            ids = driver.execute_script("""const id = (n) => document.querySelector('[data-name="' + n + '"]').dataset.id;
                return {slider: id("slider"), combo: id("combo"), disabled: id("disabled"), title: id("title")};""")
            before = revision(driver)
            assert post(driver, "markup.input", ids["slider"], 1000) == "true"
            assert post(driver, "markup.select", ids["combo"], 7) == "true"  # queued, and refused there
            assert post(driver, "markup.click", ids["disabled"]) == "true"
            assert post(driver, "markup.click", ids["title"]) == "true"
            assert post(driver, "markup.click", "x") == "false"
            assert post(driver, "markup.size", 0, 10) == "false"
            wait_until(driver, lambda d: revision(d) > before and named(d, "slider").find_element(
                By.TAG_NAME, "input").get_attribute("value") == "95", "the slider held at its maximum")

            driver.set_window_size(640, 600)
            inner = lambda d: d.execute_script("return [window.innerWidth, window.innerHeight];")
            window = lambda d: (lambda w: [w["width"], w["height"]])(json.loads(post(d, "markup.snapshot"))["window"])
            wait_until(driver, lambda d: inner(d)[0] < 700 and window(d) == inner(d),
                       lambda d: "the window's size %r as the page's %r" % (window(d), inner(d)))
            size = inner(driver)
            driver.quit()
            session.driver = None
            output = session.fixture.finish()

    lines = set(output.splitlines())
    expected = {"window %d %d" % tuple(size), "press clicks 1", "disabled clicks 0", "check clicks 1",
                "check IsChecked true", "first IsChecked true", "second IsChecked false", "switch IsOn true",
                "combo SelectedIndex 2", "list SelectedIndex 1", "slider Value 95", "title clicks 0",
                "card clicks 3", "focusable clicks 2"}
    assert expected <= lines, sorted(expected - lines)
    print("markup controls: ok, screenshot " + screenshot)


if __name__ == "__main__":
    main()
