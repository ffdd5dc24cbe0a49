// The value types of the builder's option objects, and the property pattern they share: a getter, and a
// setter that stores a differing value and reports the change once per update bracket.
#pragma once

#include <QString>
#include <cstdint>

// A colour as the settings store it: 0x00BBGGRR, or a system colour with the top byte 0xFF.
using TColor = std::uint32_t;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clDefault = 0x1FFFFFFF;
constexpr TColor clGrayText = 0xFF000011;

// Font styles as a set of flags.
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// A property of an option object: Name() reads it, SetName() stores a differing value and calls Changed.
#define VQ_OPTION(Type, Name, Default)                                                                       \
public:                                                                                                      \
    Type Name() const                                                                                        \
    {                                                                                                        \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type Value)                                                                               \
    {                                                                                                        \
        if (F##Name == Value)                                                                                \
            return;                                                                                          \
        F##Name = Value;                                                                                     \
        Changed();                                                                                           \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type F##Name = Default;
