/*
 * Rebuilds a bound list of English time texts with the localised designators. The designators come
 * from the same resources that ComboBoxAmPmConverter uses, so its texts and these items carry the
 * same ones. ConvertItems does the work, and Convert wraps its list as a bound value.
 */
#include "Norvik.AmporaClient/Helpers/ComboBoxCollectionAmPmConverter.h"

#include "Norvik.AmporaClient/Helpers/ReplaceAll.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"

namespace Norvik::AmporaClient::Helpers {

ComboBoxCollectionAmPmConverter::ComboBoxCollectionAmPmConverter()
    : ComboBoxCollectionAmPmConverter(ResourceHandler::Instance().ResourceText("txtAM"),
                                      ResourceHandler::Instance().ResourceText("txtPM"))
{
}

ComboBoxCollectionAmPmConverter::ComboBoxCollectionAmPmConverter(std::string amConst, std::string pmConst)
    : amConst_(std::move(amConst)), pmConst_(std::move(pmConst))
{
}

std::shared_ptr<ComboBoxCollectionAmPmConverter::Texts>
ComboBoxCollectionAmPmConverter::ConvertItems(const Platform::Xaml::BoundValue& value) const
{
    auto result = std::make_shared<Texts>();
    const auto* list = std::get_if<std::shared_ptr<Platform::Xaml::ObservableItems>>(&value);
    // Covers both a value of another kind and a null list pointer.
    if (!list || !*list)
        return result;
    for (std::size_t i = 0; i < (*list)->Size(); ++i) {
        const std::string text = Platform::Xaml::BoundText((*list)->ItemAt(i));
        // The source is searched for the English "AM", not the localised word. With "nachm." as
        // the PM designator, "5:30 PM" becomes "5:30 nachm.".
        if (text.find("AM") != std::string::npos)
            result->Append(ReplaceAll(text, "AM", amConst_));
        else
            result->Append(ReplaceAll(text, "PM", pmConst_));
    }
    return result;
}

Platform::Xaml::BoundValue ComboBoxCollectionAmPmConverter::Convert(const Platform::Xaml::BoundValue& value,
                                                                    std::string_view, const Platform::Xaml::BoundValue&,
                                                                    std::string_view) const
{
    return Platform::Xaml::ToBound(ConvertItems(value));
}

} // namespace Norvik::AmporaClient::Helpers
