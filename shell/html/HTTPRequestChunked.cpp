// HTTPRequest: a reply body sent with a Transfer-Encoding. Our HTTP/1.0
// request allows none, yet some servers chunk their answer all the same;
// showing the chunk sizes as page text would be wrong, so chunks are decoded
// and any other coding (which we could not undo) fails the request.
#include "html/ChunkedBodyDecoder.h"
#include "html/HTTPRequest.h"

namespace html {

void HTTPRequest::ReadCodedBody(bool& bodyComplete) {
  if (!reply_.Chunked()) return SetError("Unsupported Transfer-Encoding", false);
  ChunkedBodyDecoder decoder(context_.settings.maxBodySize);
  std::vector<char> block = lines_.TakeRest();
  ChunkedBodyDecoder::Status status = decoder.Feed(block.data(), block.size());
  while (status == ChunkedBodyDecoder::Status::NeedMore) {
    block.clear();
    Fill f = FillFrom(block, 65536);
    if (f == Fill::Data) {
      status = decoder.Feed(block.data(), block.size());
      continue;
    }
    if (f == Fill::Closed) {
      status = decoder.Close();
      if (status == ChunkedBodyDecoder::Status::Done) break;
    }
    // A stream cut before its last chunk is an error, never a shorter page.
    return SetError(f == Fill::TimedOut ? "Receive Timeout" : "HTTP ReadData Error",
                    status == ChunkedBodyDecoder::Status::NeedMore);
  }
  // A malformed stream (or one over the cap) would be the same again.
  if (status == ChunkedBodyDecoder::Status::Malformed) return SetError("HTTP ReadData Error", false);
  bodyComplete = true;
  data_ = std::move(decoder.Body());
  size_ = data_.size();
  data_.push_back('\0');
}

}  // namespace html
