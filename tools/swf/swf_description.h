#pragma once
// Movies from a text description, one tag per line:
//
//   movie version=3 rect=0,11000,0,8000 rate=12 frames=3 [length=N] [signature=FWC]
//   background RRGGBB
//   shape ID XMIN XMAX YMIN YMAX [color=RRGGBB] [v=1|2|3]
//   morph ID XMIN XMAX YMIN YMAX EXMIN EXMAX EYMIN EYMAX
//   text ID XMIN XMAX YMIN YMAX
//   sound ID [format=N]          startsound ID
//   tone ID notes=HZ:MS,... [volume=N]   (a tune as an event sound; see swf_tone.h)
//   bits ID [code=6|20|21|35|36] [hex=DATA]     jpegtables HEX
//   bitmap ID [v2] format=3|4|5 size=W,H pattern=ramp|checker|quads [alpha=ramp|half|holes]
//          (a lossless bitmap, DefineBitsLossless2 with v2; see swf_bitmap.h)
//   font ID [v2] [glyphs=N]      fontinfo ID NAME     text2 ID XMIN XMAX YMIN YMAX
//   buttonsound ID               streamhead [v2] [format=N] [samples=N]   streamblock HEX
//   button ID [v2] rec=STATES:ID:DEPTH[:TX:TY] ...
//   buttoncxform ID mul=R,G,B ...
//   place ID DEPTH [at=X,Y]
//   place2 DEPTH [id=ID] [move] [at=X,Y] [scale=SX,SY] [rotate=B,C] [ratio=N]
//          [name=TEXT] [clip=DEPTH] [mul=R,G,B,A] [add=R,G,B,A]
//   remove ID DEPTH              remove2 DEPTH
//   show [COUNT]                 label TEXT           free ID
//   actions ACTION; ACTION; ...  (stop, play, next, prev, quality, stopsounds,
//          goto N, gotolabel TEXT, target PATH, wait FRAME SKIP, geturl URL TARGET)
//   sprite ID frames=N  ...tags...  endsprite
//   raw CODE HEX [long]          length CODE LENGTH [HEX]   (a long header claiming LENGTH)
//   longheaders on|off           end
//
// Shapes, morph shapes, fonts and texts with real styles and paths are blocks
// (coordinates in twips, colours RRGGBB or RRGGBBAA; see swf_shape.h):
//
//   defineshape ID [v=1|2|3] [bounds=XMIN,XMAX,YMIN,YMAX]
//     fill solid COLOUR | fill linear|radial RATIO:COLOUR ... [box=X0,Y0,X1,Y1 | matrix=SX,SY,R0,R1,TX,TY]
//     fill bitmap ID [clipped] [matrix=...]       line WIDTH COLOUR        newstyles
//     path [f0=N] [f1=N] [ln=N] [move=X,Y] [to=X,Y] [curve=CX,CY,X,Y] ...
//   endshape
//   definemorph ID ...: fills and lines give start and end values (fill solid A B;
//     fill linear STOPS end STOPS [box=] [endbox=]; line W ENDW A B), path lines
//     the start shape, endpath lines the end shape's moves and edges; endmorph
//   definefont ID [v2] / glyph / path f1=1 move=.. to=.. ... / endfont   (1024-unit em square)
//   definetext ID [v2] bounds=XMIN,XMAX,YMIN,YMAX [matrix=...]
//     record [font=ID height=H] [color=COLOUR] [x=X] [y=Y] glyphs=INDEX:ADVANCE,...
//   endtext
//
// Texts with blanks go in double quotes ("" is the empty text); # starts a comment.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/swf/swf_bitmap.h"
#include "tools/swf/swf_shape.h"
#include "tools/swf/swf_tag_stream.h"

namespace swf {

// A display operation of the main timeline.
struct PlaceOp {
  enum Kind { Place, Move, Remove };
  Kind kind = Place;
  PlaceSpec place;  // depth always; id, matrix, colour transform, ratio, clip depth as given
};

// What a description holds besides its bytes: the tables of its shapes, morph
// shapes, fonts, texts (simple rectangles included) and bitmaps, and the main
// timeline's display operations frame by frame.
struct MovieDescription {
  MovieHeader header;
  bool hasBackground = false;
  uint32_t background = 0xFFFFFF;
  std::map<uint16_t, ShapeTable> shapes;
  std::map<uint16_t, FontTable> fonts;
  std::map<uint16_t, TextTable> texts;
  std::map<uint16_t, BitmapTable> bitmaps;
  std::vector<std::vector<PlaceOp>> frames;
};

bool ParseMovieDescription(const std::string& text, MovieDescription& description, std::vector<uint8_t>& movie,
                           std::string& error);

// The movie bytes, or false with a message naming the line.
bool ParseMovieDescription(const std::string& text, std::vector<uint8_t>& movie, std::string& error);

}  // namespace swf
