#include "platform/audio/wave.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
void PutChunk(Bytes& b, const char* tag, const Bytes& body) {
  PutTag(b, tag);
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);  // chunks start on even offsets
}

// What a clip looks like inside: 8-bit unsigned PCM, optionally with the
// extras the game's own clips carry.
struct ClipShape {
  int channels = 1;
  int rate = 11025;
  Bytes samples;          // interleaved 8-bit unsigned
  bool fmt18 = false;     // "fmt " chunk of 18 bytes (with cbSize)
  bool fact = false;      // "fact" chunk before the data
  bool list = false;      // "LIST" chunk after the data
  int trailingBytes = 0;  // bytes after the end of the RIFF chunk
};

Bytes MakeWave(const ClipShape& shape) {
  Bytes fmt;
  Put16(fmt, 1);  // PCM
  Put16(fmt, shape.channels);
  Put32(fmt, shape.rate);
  Put32(fmt, shape.rate * shape.channels);  // bytes per second
  Put16(fmt, shape.channels);               // block align
  Put16(fmt, 8);                            // bits per sample
  if (shape.fmt18) Put16(fmt, 0);

  Bytes form;
  PutTag(form, "WAVE");
  PutChunk(form, "fmt ", fmt);
  if (shape.fact) {
    Bytes fact;
    Put32(fact, static_cast<std::uint32_t>(shape.samples.size() / shape.channels));
    PutChunk(form, "fact", fact);
  }
  PutChunk(form, "data", shape.samples);
  if (shape.list) {
    Bytes info;
    PutTag(info, "INFO");
    PutTag(info, "ICMT");
    Put32(info, 6);
    for (char c : std::string("beep.")) info.push_back(static_cast<std::uint8_t>(c));
    info.push_back(0);
    PutChunk(form, "LIST", info);
  }

  Bytes wave;
  PutChunk(wave, "RIFF", form);
  wave.insert(wave.end(), shape.trailingBytes, 0);
  return wave;
}

// A tone well below every rate used here, so resampling keeps its shape.
Bytes Tone(int frames, int channels) {
  Bytes s;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) s.push_back(static_cast<std::uint8_t>(128 + ((i / 20) % 2 ? 60 : -60)));
  }
  return s;
}

int BytesPerFrame(const ui::AudioFormat& f) { return SDL_AUDIO_BITSIZE(f.sdlFormat) / 8 * f.channels; }

const ui::AudioFormat kStereo44k{44100, AUDIO_S16LSB, 2};

}  // namespace

struct DurationCase {
  const char* name;
  int channels;
  int rate;
  int frames;
  ui::AudioFormat device;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }

class WaveDecodeDuration : public ::testing::TestWithParam<DurationCase> {};

// Every clip plays to its end: none of its last samples stay behind in the
// resampler.
TEST_P(WaveDecodeDuration, OutputLastsAsLongAsTheClipAtTheDeviceRate) {
  const DurationCase& c = GetParam();
  ClipShape shape;
  shape.channels = c.channels;
  shape.rate = c.rate;
  shape.samples = Tone(c.frames, c.channels);

  Bytes out;
  ASSERT_TRUE(ui::DecodeWave(MakeWave(shape), c.device, out));
  ASSERT_EQ(out.size() % BytesPerFrame(c.device), 0u);
  const double seconds = static_cast<double>(c.frames) / c.rate;
  const double expectedFrames = seconds * c.device.frequency;
  const double gotFrames = static_cast<double>(out.size() / BytesPerFrame(c.device));
  EXPECT_NEAR(gotFrames, expectedFrames, 2.0) << "clip of " << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, WaveDecodeDuration,
    ::testing::Values(DurationCase{"Mono11025", 1, 11025, 3675, kStereo44k},     // the refusal tone
                      DurationCase{"OddMono11025", 1, 11025, 7297, kStereo44k},  // odd data length, padded
                      DurationCase{"Stereo22050", 2, 22050, 3962, kStereo44k},   // the blip
                      DurationCase{"Mono8000", 1, 8000, 62310, kStereo44k},      // the about screen's tune
                      DurationCase{"Mono8000ToFloat48k", 1, 8000, 8000, ui::AudioFormat{48000, AUDIO_F32SYS, 2}},
                      DurationCase{"Stereo22050ToMono22050U8", 2, 22050, 2205, ui::AudioFormat{22050, AUDIO_U8, 1}}),
    [](const ::testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

TEST(WaveDecodeContent, SilenceStaysSilentAndStereoChannelsStayApart) {
  ClipShape shape;
  shape.channels = 2;
  shape.rate = 22050;
  for (int i = 0; i < 2205; ++i) {
    shape.samples.push_back(250);  // left: loud
    shape.samples.push_back(128);  // right: silence
  }
  Bytes out;
  ASSERT_TRUE(ui::DecodeWave(MakeWave(shape), kStereo44k, out));
  ASSERT_GE(out.size(), 4000u * 4);
  // Look at the middle, away from the resampler's edges.
  const size_t frame = out.size() / 4 / 2;
  const auto sample = [&](size_t f, int channel) {
    const size_t at = f * 4 + channel * 2;
    return static_cast<std::int16_t>(out[at] | (out[at + 1] << 8));
  };
  EXPECT_GT(sample(frame, 0), 28000);
  EXPECT_EQ(sample(frame, 1), 0);
}

TEST(WaveDecodeShapes, TheGameClipsExtraChunksAndTrailingBytesDecodeLikeAPlainClip) {
  ClipShape plain;
  plain.samples = Tone(3675, 1);
  Bytes expected;
  ASSERT_TRUE(ui::DecodeWave(MakeWave(plain), kStereo44k, expected));

  ClipShape dressed = plain;
  dressed.fmt18 = true;
  dressed.fact = true;
  dressed.list = true;
  dressed.trailingBytes = 2;
  Bytes out;
  ASSERT_TRUE(ui::DecodeWave(MakeWave(dressed), kStereo44k, out));
  EXPECT_EQ(out, expected);
}

TEST(WaveDecodeShapes, WorksWithoutSdlInitialised) {
  if (SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
    GTEST_SKIP() << "an earlier test in this process left SDL running";
  }
  ClipShape shape;
  shape.samples = Tone(1000, 1);
  Bytes out;
  EXPECT_TRUE(ui::DecodeWave(MakeWave(shape), kStereo44k, out));
}

TEST(WaveDecodeShapes, ClipCutInsideItsSamplesPlaysTheSamplesThatArrived) {
  ClipShape shape;
  shape.samples = Tone(4000, 1);
  Bytes cut = MakeWave(shape);
  cut.resize(44 + 2000);  // header plus half the samples

  Bytes out;
  ASSERT_TRUE(ui::DecodeWave(cut, kStereo44k, out));
  EXPECT_NEAR(static_cast<double>(out.size() / 4), 2000.0 * 4, 2.0);
}

TEST(WaveDecodeRefused, BytesThatAreNotAPlayableWaveGiveNothing) {
  ClipShape shape;
  shape.samples = Tone(2000, 1);
  const Bytes good = MakeWave(shape);

  Bytes notWave = good;
  notWave[8] = 'A';  // "AAVE": some other RIFF form
  Bytes compressed = good;
  compressed[20] = 0x55;  // format tag of a compressed format SDL cannot play
  Bytes noData = good;
  noData[36] = 'x';  // the "data" chunk is renamed away
  const std::string text = "This is not a sound at all, only a sentence.";

  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"random bytes",
       [] {
         Bytes b(600);
         std::uint32_t x = 12345;
         for (auto& v : b) v = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
         return b;
       }()},
      {"cut inside the RIFF header", Bytes(good.begin(), good.begin() + 10)},
      {"cut inside the format chunk", Bytes(good.begin(), good.begin() + 30)},
      {"cut before the data chunk", Bytes(good.begin(), good.begin() + 36)},
      {"another RIFF form", notWave},
      {"compressed samples", compressed},
      {"no data chunk", noData},
  };
  for (const auto& c : cases) {
    Bytes out{1, 2, 3};
    EXPECT_FALSE(ui::DecodeWave(c.bytes, kStereo44k, out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}
