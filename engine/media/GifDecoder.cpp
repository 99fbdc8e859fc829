/*
 * Decodes a GIF held in memory into full-size RGBA pictures, using giflib for parsing and
 * decompression. DecodeGif opens the library on a Reader over the caller's bytes, and Decoder::Run
 * then walks the records to the terminator. Graphics control extensions fill control_ for the
 * image that follows; each image is drawn over canvas_, and a copy of the canvas becomes the
 * frame. The frame's disposal mode then prepares the canvas for the next image, so records must be
 * handled in file order.
 */
#include "engine/media/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace pel {
namespace {

struct Reader {
  const std::string* bytes;
  size_t offset = 0;
};

// The library has no text for some of its codes (and none for a failure it did not record).
std::string ErrorText(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "error " + std::to_string(code);
}

// Copies at most what is left and returns that count; a short count is how giflib learns that the
// data has ended. offset never passes the size, so the unsigned subtraction cannot wrap.
int ReadBytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  size_t left = reader->bytes->size() - reader->offset;
  size_t n = std::min(left, static_cast<size_t>(std::max(wanted, 0)));
  std::memcpy(out, reader->bytes->data() + reader->offset, n);
  reader->offset += n;
  return static_cast<int>(n);
}

class Decoder {
 public:
  explicit Decoder(GifFileType* gif) : gif_(gif) {}

  bool Run(GifAnimation& out, std::string& error) {
    out.width = gif_->SWidth;
    out.height = gif_->SHeight;
    if (out.width <= 0 || out.height <= 0 || out.width > kMaxGifSide || out.height > kMaxGifSide) {
      error =
          "GIF of " + std::to_string(out.width) + " x " + std::to_string(out.height) + " pixels exceeds the size cap";
      return false;
    }
    // The canvas starts as transparent black, so pixels that no frame has drawn keep alpha 0.
    canvas_.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    GifRecordType type;
    do {
      if (DGifGetRecordType(gif_, &type) != GIF_OK) return LibraryError(error);
      if (type == IMAGE_DESC_RECORD_TYPE && !ReadFrame(out, error)) return false;
      if (type == EXTENSION_RECORD_TYPE && !ReadExtension(out, error)) return false;
    } while (type != TERMINATE_RECORD_TYPE);
    if (out.frames.empty()) {
      error = "GIF holds no frame";
      return false;
    }
    return true;
  }

 private:
  bool LibraryError(std::string& error) {
    error = "GIF does not decode: " + ErrorText(gif_->Error);
    return false;
  }

  bool ReadExtension(GifAnimation& out, std::string& error) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) != GIF_OK) return LibraryError(error);
    bool netscape = false;
    bool first = true;
    while (block) {
      // block[0] is the sub-block's length and its data starts at block[1]. The length is checked
      // before the data is used.
      if (code == GRAPHICS_EXT_FUNC_CODE && first && block[0] >= 4) {
        DGifExtensionToGCB(block[0], block + 1, &control_);
      } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
        // The application name comes in the first sub-block; the ones after it belong to that
        // application, so the flag must outlive this pass of the loop.
        netscape = block[0] == 11 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
      } else if (netscape && block[0] >= 3 && block[1] == 1) {
        // The count is stored low byte first: bytes 5 and 1 give 5 + 256 = 261.
        out.loopCount = block[2] | (block[3] << 8);
      }
      first = false;
      if (DGifGetExtensionNext(gif_, &block) != GIF_OK) return LibraryError(error);
    }
    return true;
  }

  bool ReadFrame(GifAnimation& out, std::string& error) {
    if (DGifGetImageDesc(gif_) != GIF_OK) return LibraryError(error);
    const GifImageDesc& desc = gif_->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxGifSide || desc.Height > kMaxGifSide) {
      error = "GIF frame exceeds the size cap";
      return false;
    }
    // The byte cap is checked before the frame is read or copied. A 4096 x 4096 canvas takes 64
    // MiB, so four such frames just fit in 256 MiB and a fifth is refused.
    if (out.frames.size() >= kMaxGifFrames || (out.frames.size() + 1) * canvas_.size() > kMaxGifBytes) {
      error = "GIF has too many frames";
      return false;
    }
    std::vector<GifPixelType> indices(static_cast<size_t>(desc.Width) * desc.Height);
    if (!ReadRows(desc, indices)) return LibraryError(error);
    // A frame's own colour table takes precedence over the one shared by the whole file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
    if (!map) {
      error = "GIF frame has no colour table";
      return false;
    }
    std::vector<uint8_t> before;
    // The copy must be taken before Draw changes the canvas; it is made only for this mode because
    // it costs a full picture.
    if (control_.DisposalMode == DISPOSE_PREVIOUS) before = canvas_;
    Draw(desc, indices, *map, out.width, out.height);
    GifFrame frame;
    frame.pixels = canvas_;
    // DelayTime counts hundredths of a second: 5 gives 0.05 s, while 0 and 1 give 0.1 s.
    frame.delaySeconds = control_.DelayTime < 2 ? 0.1f : static_cast<float>(control_.DelayTime) / 100.0f;
    out.frames.push_back(std::move(frame));
    // Disposal comes after the frame has been copied, so it changes what the next image is drawn
    // on and not the frame just stored.
    if (control_.DisposalMode == DISPOSE_BACKGROUND) Clear(desc, out.width, out.height);
    if (control_.DisposalMode == DISPOSE_PREVIOUS) canvas_ = std::move(before);
    // A control block applies to one image. Without this reset, a following image that has none
    // would inherit its delay, transparency and disposal.
    control_ = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    return true;
  }

  bool ReadRows(const GifImageDesc& desc, std::vector<GifPixelType>& indices) {
    auto row = [&](int y) { return indices.data() + static_cast<size_t>(y) * desc.Width; };
    if (!desc.Interlace) {
      for (int y = 0; y < desc.Height; ++y) {
        if (DGifGetLine(gif_, row(y), desc.Width) != GIF_OK) return false;
      }
      return true;
    }
    // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9; each is written straight to its final place, so Draw needs no knowledge
    // of interlacing.
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
        if (DGifGetLine(gif_, row(y), desc.Width) != GIF_OK) return false;
      }
    }
    return true;
  }

  void Draw(const GifImageDesc& desc, const std::vector<GifPixelType>& indices, const ColorMapObject& map, int w,
            int h) {
    for (int y = 0; y < desc.Height; ++y) {
      int cy = desc.Top + y;
      // A frame may reach beyond the canvas; rows and columns outside are skipped so that the
      // write below stays within canvas_.
      if (cy < 0 || cy >= h) continue;
      for (int x = 0; x < desc.Width; ++x) {
        int cx = desc.Left + x;
        if (cx < 0 || cx >= w) continue;
        int index = indices[static_cast<size_t>(y) * desc.Width + x];
        // Skipped pixels keep what earlier frames left on the canvas. The second test also keeps
        // the lookup within the colour table.
        if (index == control_.TransparentColor || index >= map.ColorCount) continue;
        const GifColorType& c = map.Colors[index];
        uint8_t* p = canvas_.data() + (static_cast<size_t>(cy) * w + cx) * 4;
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    }
  }

  // Makes the frame's rectangle transparent again, clipped to the canvas on all four sides.
  void Clear(const GifImageDesc& desc, int w, int h) {
    for (int y = std::max(desc.Top, 0); y < std::min(desc.Top + desc.Height, h); ++y) {
      for (int x = std::max(desc.Left, 0); x < std::min(desc.Left + desc.Width, w); ++x) {
        std::memset(canvas_.data() + (static_cast<size_t>(y) * w + x) * 4, 0, 4);
      }
    }
  }

  GifFileType* gif_;
  std::vector<uint8_t> canvas_;
  GraphicsControlBlock control_{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
};

}  // namespace

std::optional<GifAnimation> DecodeGif(const std::string& bytes, std::string* error) {
  std::string why;
  Reader reader{&bytes};
  int code = 0;
  GifFileType* gif = DGifOpen(&reader, ReadBytes, &code);
  if (!gif) {
    if (error) *error = "not a GIF: " + ErrorText(code);
    return std::nullopt;
  }
  GifAnimation animation;
  bool ok = Decoder(gif).Run(animation, why);
  // The library handle is closed on success and failure alike; why already holds its own text, so
  // nothing is read from gif afterwards.
  DGifCloseFile(gif, &code);
  if (!ok) {
    if (error) *error = why;
    return std::nullopt;
  }
  return animation;
}

}  // namespace pel
