#pragma once
// Movies from a text description, one tag per line:
//
//   movie version=3 rect=0,11000,0,8000 rate=12 frames=3 [length=N] [signature=FWC]
//   background RRGGBB
//   shape ID XMIN XMAX YMIN YMAX [color=RRGGBB] [v=1|2|3]
//   morph ID XMIN XMAX YMIN YMAX EXMIN EXMAX EYMIN EYMAX
//   text ID XMIN XMAX YMIN YMAX
//   sound ID [format=N]          startsound ID
//   bits ID [code=6|20|21|35|36] [hex=DATA]     jpegtables HEX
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
// Texts with blanks go in double quotes ("" is the empty text); # starts a comment.

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

// The movie bytes, or false with a message naming the line.
bool ParseMovieDescription(const std::string& text, std::vector<uint8_t>& movie, std::string& error);

}  // namespace swf
