#include "Vistrel/ui/PageHooks.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

TEST(PageHooksTest, F5AndControlAreSwallowedOtherKeysPass)
{
    const struct {
        UINT message;
        WPARAM key;
        int filtered;
    } cases[] = {{WM_KEYDOWN, 116, 0}, {WM_KEYUP, 17, 0}, {WM_KEYDOWN, 17, 0}, {WM_KEYDOWN, 65, -1},
                 {WM_CHAR, 116, -1}, {WM_KEYDOWN, 13, -1}};
    for (const auto& c : cases) {
        MSG message;
        message.message = c.message;
        message.wParam = c.key;
        EXPECT_EQ(FilterPageKey(message), c.filtered) << c.message << " " << c.key;
    }
}

} // namespace
} // namespace Lumira
