#pragma once
// Every image of the skin folder, in one table. An image that a window loads from the skin
// is added here (one line) and the build draws it into <build>/Skin.
#include <QtGui/QRgb>
#include <vector>

enum class SkinLook {
    DialogBackground,  // flat body with a coloured title band (glyph: band height in px, as text)
    PanelBackground,   // plain flat body, thin border
    ButtonStrip,       // `frames` frames side by side: normal, hover, pressed/checked, disabled
    MenuGutter,        // the left gutter of menu items, drawn at its own size
    MenuCheck,         // the tick of a checked menu item
    CheckTick,         // the tick inside a checked check box, on transparent ground (glyph: "#rrggbb" of the tick)
    IconStrip,         // square icons side by side on the colour key, glyphs named in `glyph` (";"-separated)
    Splash,            // the product picture of the splash window
    SliderChannel,     // opaque track, tiled across by the slider (glyph "active" for the filled form)
    SliderThumb,       // thumb on the colour key (glyph "active" / "disabled" for the other forms)
    TreeTile,          // opaque tile repeated under a tree's items, no border
    SectionHeader,     // header band of an accordion section, with a mark left of the title; a taller
                       // image keeps the band at 38 px and shows the section's body below it
    HoverBar,          // the light bar under the row the mouse is over
    CheckBoxes,        // list-header check boxes on the key: not used, unchecked, checked
    ArrowStrip,        // calendar navigation marks on the key (glyph: ";"-separated marks, normal then hot)
    HandCursor,        // a hand cursor with its finger tip at (6, 0) (glyph "point" or "press")
    Cursor,            // a mouse cursor on transparent ground, hot spot in its middle (glyph "pan"),
                       // or a pen with its tip at the bottom left (glyph "pen")
    PinStrip,          // an e-map pin icon: normal, alarm and unused frames (glyph: the marker's "#rrggbb")
};

struct SkinImage {
    const char* name;   // path below the skin folder, "/" separated, exact spelling
    int width;          // whole image (all frames)
    int height;
    SkinLook look;
    int frames;         // frames or icons side by side; 1 for single pictures
    QRgb colourKey;     // transparent colour the loader keys out; 0 when none
    const char* glyph;  // what the image shows (look-specific)
};

const std::vector<SkinImage>& SkinImages();
