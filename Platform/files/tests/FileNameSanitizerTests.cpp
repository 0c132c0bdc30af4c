/*
 * Runs a table of outside texts through SanitizeFileName and checks IsSafeFileName against the
 * same rows.
 */
#include "Platform/files/FileNameSanitizer.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameSanitizerTest, MakesOutsideTextOneNameInItsFolder)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // The texts with a tab or NUL carry explicit lengths; without one, "nul\0x" would end at its
    // NUL.
    const Case cases[] = {
        {"SDC416C (12345678)", "SDC416C (12345678)"},
        {"Vendor.Product_pub123", "Vendor.Product_pub123"},
        {"écran 2", "écran 2"},
        {"..\\..\\x", "______x"},
        {"../etc/passwd", "___etc_passwd"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {".hidden", "_hidden"},
        {"..", "__"},
        {"name.", "name."},
        {std::string("tab\there\x7F", 9), "tab_here_"},
        {std::string("nul\0x", 5), "nul_x"},
        {"", "_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::SanitizeFileName(c.in), c.out) << c.in;
        // A name is safe exactly when sanitising leaves it unchanged, so the empty text, which
        // becomes "_", is not.
        EXPECT_EQ(Platform::IsSafeFileName(c.in), c.in == c.out) << c.in;
    }
}

} // namespace
