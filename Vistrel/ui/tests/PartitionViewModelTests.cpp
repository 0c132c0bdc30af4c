#include "Vistrel/ui/viewmodels/CustomGridSvg.h"
#include "Vistrel/ui/viewmodels/vmDP_Vistrel.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(CustomGridSvgTest, OnlyInnerEdgesAreDrawn)
{
    const std::string two = BuildCustomGridSvg({{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}});
    EXPECT_EQ(Count(two, "<line "), 1u);
    EXPECT_NE(two.find(R"(stroke-dasharray="16.2647,16.2647" x1="290.0" y1="0.0" x2="290.0" y2="312.0"/>)"),
              std::string::npos)
        << two;
    EXPECT_EQ(Count(BuildCustomGridSvg({{0.5f, 0.5f, 1.0f, 1.0f}}), "<line "), 0u);
    const std::string rows = BuildCustomGridSvg({{0.0f, 0.0f, 1.0f, 0.25f}});
    EXPECT_NE(rows.find(R"("16.7059,16.7059" x1="0.0" y1="78.0" x2="580.0" y2="78.0")"), std::string::npos) << rows;
    const std::string empty = BuildCustomGridSvg({});
    EXPECT_NE(empty.find("<g id=\"custom_partition\">\n</g></svg>"), std::string::npos);
    EXPECT_EQ(empty.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
}

TEST(PartitionViewModelTest, WithoutThePlugInTheTemplateIsFourAndNothingElseActs)
{
    vmDP_Vistrel model(nullptr, nullptr);
    std::string out;
    EXPECT_TRUE(model.GetData("template", out));
    EXPECT_EQ(out, R"({"name":"dp.template","supported":1,"value":4})");
    out.clear();
    EXPECT_FALSE(model.GetData("en_dp", out));
    EXPECT_FALSE(model.SetData("partition", "2"));
    EXPECT_TRUE(model.Call("get_custom_svg", "", out));
    EXPECT_NE(out.find("custom_partition"), std::string::npos);
    EXPECT_FALSE(model.Call("identify", "", out));
}

} // namespace
} // namespace Lumira
