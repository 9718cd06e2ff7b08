#pragma once

// What a copy does with a target name that is taken: the overwrite choice.
// The values are the choice's item indexes, which the window's radio group
// and the operation file's "Mode" hold; convert only at those edges.
enum class OverwriteMode {
    None = -1,     // no choice selected: nothing can be copied
    Ask = 0,       // ask before overwriting
    Overwrite = 1, // overwrite without asking
    Numbered = 2,  // copy under a numbered name
};

// The mode of an item index; an index outside the choices is None.
constexpr OverwriteMode overwriteModeOf(int itemIndex)
{
    return itemIndex >= 0 && itemIndex <= 2 ? OverwriteMode(itemIndex) : OverwriteMode::None;
}

constexpr int itemIndexOf(OverwriteMode mode)
{
    return int(mode);
}
