#pragma once
// The base library of the game (Duvo), drawing layer: canvases and the
// game's screen window, the software blitter, sprite images in the 'off4'
// format, animation lists, the sprite scene with its dirty rectangles,
// styled text and mouse input.
//
// Naming: classes are named after what they are (xCanvas, WinCanvas,
// WinScreenCanvas, WinDIBCanvas, WinOffscreenCanvas, SpriteImage,
// AnimationList, SpriteScene, DirtyRectList, StyledTextFields, MouseInput)
// and their operations are capitalised verbs (BeginDraw, Blit, Update);
// free helpers of the layer carry the prefix x (xMouseEvent,
// xNearestPaletteIndex) or name the type they work on (RectUnion).
//
// Errors: failures are raised as 16-bit codes to the innermost error frame
// (ERR_NO_RESOURCES for GDI objects, windows and surfaces, ERR_NO_MEMORY for
// full tables, ERR_FONTS for font files, ERR_FILE_EXCEPTION for an unknown
// font family). Drawing never fails for bad geometry: empty or fully clipped
// rectangles draw nothing. Everything runs on the game thread.
//
// Outside data: sprite resources come from downloaded files. Every number in
// them is checked against the resource (frames, records, aliases, parts,
// offsets, part counts against 48), rectangles and sizes are clipped before
// use and worked out in int, and the pixel decoder never reads outside its
// stream or writes outside its window.
//
// Deliberate departures from the design the layer was built from, in one place:
// - The screen canvas's destructor detaches the window from the object
//   (window word 0), since the window lives on until WM_CLOSE; two canvases
//   of no kind no longer hand a copy to each other for ever.
// - SelectFont with an unknown family leaves the cache at "no font", which
//   is what stays selected, before raising.
// - SetPalette inverts the low blue bit of a game colour once however many of
//   the caller's entries 246-255 it equals (two equal entries cancelled out).
// - Blits shorten spans and rows that rounding would let read outside the
//   source surface; the scaled-row path does the same for its row buffer.
// - Translucent sprite parts are drawn through an additive blend table that
//   the layer installs itself (built on first use for the screen palette,
//   nearest colours by the text code's search); scaled or mirrored they stay
//   opaque.
// - A long LZ match closer than 4 bytes repeats bytes like a short match.
// - A row that needs more decompressed bytes than the refill margin holds
//   makes the decoder move its window and decompress more instead of reading
//   stale bytes; an LZ distance before the window's start ends the part.
// - Animation frame times are 32-bit, so rates of 1 to 3 (hundredths of a
//   frame per second) work; Alloc refuses indices outside 0-99; entries
//   remember their animation, so no chain walk follows a stale link into
//   another animation's entries.
// - MouseInput: a first registration into an empty list goes to position 0;
//   the destructor releases the capture when this object holds it.
// - Styled text: texts live in buffers sized from the text (a run-time field
//   holds any text up to its maximum length); wrapped lines are dropped when
//   family, sizes, spacing, line or length limits change, and italic and
//   plain layouts are not reused for each other; render slots 0 and 8 get
//   bands of their own below slots 1-7 (the own canvas is 600 x 1100), a
//   render is cut at its slot's edge, and a cached draw renders the field
//   again when another field took its slot; a narrower try of balancing
//   that would cut the text is given up for the full width; a mask render
//   carries no box of a second colour.
// - In the dirty-rectangle bands, a rectangle reaching below the other one
//   widens that one to both widths (not to its own), so no area is lost.
