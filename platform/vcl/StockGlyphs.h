#pragma once
// Glyphs the program's buttons carry from its installation rather than from a file, drawn here
// so that the forms stay free of the window system's painter.
namespace vcl {

class TBitmap;

// The error window's reset button: four pictures side by side (up, disabled, clicked, down) of a
// turning arrow over the words "Reset Error", red when up, grey when disabled, shifted and darker
// while clicked, dark red when down.
void DrawResetErrorGlyph(TBitmap& glyph);

}  // namespace vcl
