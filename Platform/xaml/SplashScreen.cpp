/*
 * Guards the image rectangle with a mutex and raises the dismissal event once: the atomic exchange
 * lets one caller through.
 */
#include "Platform/xaml/SplashScreen.h"

namespace Platform::Xaml {

Rect SplashScreen::ImageLocation() const
{
    std::lock_guard lock(mutex_);
    return imageLocation_;
}

void SplashScreen::SetImageLocationForTest(Rect location)
{
    std::lock_guard lock(mutex_);
    imageLocation_ = location;
}

void SplashScreen::Dismiss()
{
    if (!dismissed_.exchange(true))
        Dismissed.Raise(*this);
}

} // namespace Platform::Xaml
