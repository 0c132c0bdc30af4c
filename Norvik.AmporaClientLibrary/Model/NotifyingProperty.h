// The library's bindable properties are the platform's: NORVIK_NOTIFYING_PROPERTY
// stores, notifies and enters the property in its object's binding table.
#pragma once

#include "Platform/xaml/ObservableObject.h"
