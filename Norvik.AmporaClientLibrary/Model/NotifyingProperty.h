// A bindable property that stores its value and notifies its name, with no
// comparison against the old value (the view models' plain setters).
#pragma once

#define NORVIK_NOTIFYING_PROPERTY(Type, Name)                                                                          \
public:                                                                                                                \
    const Type& Name() const { return Name##_; }                                                                       \
    void Name(Type value)                                                                                              \
    {                                                                                                                  \
        Name##_ = std::move(value);                                                                                    \
        OnPropertyChanged(#Name);                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type Name##_{};                                                                                                    \
                                                                                                                       \
public:
