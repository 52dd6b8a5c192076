// The nine built-in sound clips: each is a whole RIFF WAVE image of exactly
// the size and layout the game's sound table gives, decodes for playback, and
// has the pitch and shape of the sound it stands for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "media/resources.h"
#include "platform/audio/wave.h"

namespace {

struct ClipRow {
  int id;
  std::size_t resourceBytes;
  std::uint16_t channels;
  std::uint32_t rate;
  std::uint32_t dataBytes;
  double seconds;
  std::uint32_t fmtBytes;  // 16 or 18
  bool fact;
  std::uint32_t listBytes;  // body of the trailing LIST chunk; 0 when there is none
  std::size_t afterRiff;    // bytes of the resource past the RIFF chunk
};

constexpr ClipRow kClips[] = {
    {61, 3732, 1, 11025, 3675, 0.333, 16, true, 0, 0},   {64, 876, 1, 11025, 818, 0.074, 18, true, 0, 0},
    {67, 7356, 1, 11025, 7297, 0.662, 16, true, 0, 2},   {70, 22464, 1, 11025, 22418, 2.033, 16, false, 0, 2},
    {72, 7980, 2, 22050, 7924, 0.180, 16, true, 0, 0},   {73, 33176, 1, 11025, 33024, 2.995, 16, true, 88, 0},
    {74, 62356, 1, 8000, 62310, 7.789, 16, false, 0, 2}, {75, 5740, 1, 11025, 5684, 0.516, 16, true, 0, 0},
    {76, 8328, 1, 11025, 8269, 0.750, 18, true, 0, 0},
};

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
std::string Tag(std::span<const std::uint8_t> b, std::size_t at) {
  return std::string(b.begin() + at, b.begin() + at + 4);
}

struct Chunk {
  std::string tag;
  std::size_t body;  // offset of the chunk's body
  std::uint32_t size;
};

// The chunks of a RIFF body in [from, end); stops at anything that does not fit.
std::vector<Chunk> Chunks(std::span<const std::uint8_t> b, std::size_t from, std::size_t end, std::size_t* stop) {
  std::vector<Chunk> chunks;
  std::size_t at = from;
  while (at + 8 <= end) {
    const Chunk c{Tag(b, at), at + 8, U32(b, at + 4)};
    const std::size_t next = c.body + c.size + (c.size & 1);
    if (next > end) break;
    chunks.push_back(c);
    at = next;
  }
  *stop = at;
  return chunks;
}

std::span<const std::uint8_t> Clip(int id) { return media::FindResource(id, "ATM_SOUND"); }

// The data chunk's samples; empty when the clip has no data chunk where expected.
std::span<const std::uint8_t> Samples(int id) {
  const auto b = Clip(id);
  if (b.size() < 12) return {};
  std::size_t stop = 0;
  for (const auto& c : Chunks(b, 12, 8 + std::size_t{U32(b, 4)}, &stop)) {
    if (c.tag == "data") return b.subspan(c.body, c.size);
  }
  return {};
}

// One channel as signed values around the 8-bit centre 128.
std::vector<double> Channel(std::span<const std::uint8_t> samples, int channels, int which) {
  std::vector<double> out;
  for (std::size_t i = which; i < samples.size(); i += channels) out.push_back(samples[i] - 128.0);
  return out;
}

double Rms(const std::vector<double>& s, double fromPart, double toPart) {
  const auto a = static_cast<std::size_t>(fromPart * s.size());
  const auto z = static_cast<std::size_t>(toPart * s.size());
  double sum = 0;
  for (std::size_t i = a; i < z; ++i) sum += s[i] * s[i];
  return z > a ? std::sqrt(sum / (z - a)) : 0;
}

// s[from, to) seconds under a Hann window.
std::vector<double> HannWindowed(const std::vector<double>& s, double rate, double from, double to) {
  const auto a = static_cast<std::size_t>(from * rate);
  const auto n = static_cast<std::size_t>(to * rate) - a;
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = s[a + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)));
  }
  return w;
}

// The power of `w` at one frequency, given in radians a sample (2 pi f /
// rate): one DFT bin, by Goertzel's recurrence.
double GoertzelPower(const std::vector<double>& w, double radiansPerSample) {
  const double k = 2 * std::cos(radiansPerSample);
  double s1 = 0, s2 = 0;
  for (double x : w) {
    const double s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The strongest frequency, to 1 Hz, of s[from, to) seconds: Goertzel over a
// Hann window, in steps narrower than the window's main lobe, then refined.
double DominantHz(const std::vector<double>& s, double rate, double from, double to) {
  const std::vector<double> w = HannWindowed(s, rate, from, to);
  double best = 0, bestPower = -1;
  const auto consider = [&](double hz) {
    const double power = GoertzelPower(w, 2 * std::numbers::pi * hz / rate);
    if (power > bestPower) bestPower = power, best = hz;
  };
  for (double hz = 50; hz < rate / 2; hz += 4) consider(hz);
  const double coarse = best;
  for (double hz = coarse - 3; hz <= coarse + 3; hz += 1) consider(hz);
  return best;
}

// The share of the power of s[from, to) seconds that lies above `hz`: a
// Hann-windowed DFT, bin by bin (Goertzel).
double ShareAbove(const std::vector<double>& s, double rate, double from, double to, double hz) {
  const std::vector<double> w = HannWindowed(s, rate, from, to);
  const std::size_t n = w.size();
  double above = 0, all = 0;
  for (std::size_t k = 1; k <= n / 2; ++k) {
    const double power = GoertzelPower(w, 2 * std::numbers::pi * k / n);
    all += power;
    if (k * rate / n > hz) above += power;
  }
  return all > 0 ? above / all : 0;
}

// The RMS of each whole block of `ms` in s[from, to) seconds.
std::vector<double> BlockRms(const std::vector<double>& s, double rate, double from, double to, double ms) {
  const auto n = static_cast<std::size_t>(ms / 1000 * rate);
  const auto end = std::min(s.size(), static_cast<std::size_t>(to * rate));
  std::vector<double> out;
  for (auto i = static_cast<std::size_t>(from * rate); i + n <= end; i += n) {
    double sum = 0;
    for (std::size_t j = i; j < i + n; ++j) sum += s[j] * s[j];
    out.push_back(std::sqrt(sum / n));
  }
  return out;
}

void PrintTo(const ClipRow& row, std::ostream* os) { *os << "clip " << row.id; }

class SoundClipLayout : public ::testing::TestWithParam<ClipRow> {};

TEST_P(SoundClipLayout, IsTheWholeWaveImageOfTheTable) {
  const ClipRow& row = GetParam();
  const auto b = Clip(row.id);
  ASSERT_EQ(b.size(), row.resourceBytes);
  ASSERT_EQ(Tag(b, 0), "RIFF");
  const std::size_t riffEnd = 8 + std::size_t{U32(b, 4)};
  ASSERT_EQ(riffEnd + row.afterRiff, b.size()) << "RIFF size field";
  ASSERT_EQ(Tag(b, 8), "WAVE");
  for (std::size_t i = riffEnd; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << "byte after the RIFF chunk at " << i;

  std::size_t stop = 0;
  const auto chunks = Chunks(b, 12, riffEnd, &stop);
  EXPECT_EQ(stop, riffEnd) << "chunks must fill the RIFF chunk exactly";
  std::vector<std::string> order{"fmt "};
  if (row.fact) order.push_back("fact");
  order.push_back("data");
  if (row.listBytes) order.push_back("LIST");
  std::vector<std::string> tags;
  for (const auto& c : chunks) tags.push_back(c.tag);
  ASSERT_EQ(tags, order);

  const Chunk& fmt = chunks[0];
  EXPECT_EQ(fmt.size, row.fmtBytes);
  EXPECT_EQ(U16(b, fmt.body), 1u) << "PCM";
  EXPECT_EQ(U16(b, fmt.body + 2), row.channels);
  EXPECT_EQ(U32(b, fmt.body + 4), row.rate);
  EXPECT_EQ(U32(b, fmt.body + 8), row.rate * row.channels) << "bytes per second";
  EXPECT_EQ(U16(b, fmt.body + 12), row.channels) << "block align";
  EXPECT_EQ(U16(b, fmt.body + 14), 8u) << "bits per sample";
  if (fmt.size == 18) {
    EXPECT_EQ(U16(b, fmt.body + 16), 0u) << "extra format bytes";
  }

  if (row.fact) {
    EXPECT_EQ(chunks[1].size, 4u);
    EXPECT_EQ(U32(b, chunks[1].body), row.dataBytes / row.channels) << "frames in fact";
  }

  const Chunk& data = chunks[row.fact ? 2 : 1];
  EXPECT_EQ(data.size, row.dataBytes);
  if (data.size % 2) {
    EXPECT_EQ(b[data.body + data.size], 0) << "pad byte";
  }
  EXPECT_NEAR(double(data.size) / (row.rate * row.channels), row.seconds, 0.0006);

  if (row.listBytes) {
    const Chunk& list = chunks.back();
    EXPECT_EQ(list.size, row.listBytes);
    ASSERT_EQ(Tag(b, list.body), "INFO");
    std::size_t end = 0;
    const auto info = Chunks(b, list.body + 4, list.body + list.size, &end);
    EXPECT_FALSE(info.empty());
    EXPECT_EQ(end, list.body + list.size) << "INFO entries must fill the LIST chunk";
  }
}

TEST_P(SoundClipLayout, DecodesForPlayback) {
  const ClipRow& row = GetParam();
  const auto samples = Samples(row.id);
  ASSERT_EQ(samples.size(), row.dataBytes);

  // In its own format the clip comes back sample for sample.
  std::vector<std::uint8_t> out;
  const ui::AudioFormat own{static_cast<int>(row.rate), 0x0008 /* AUDIO_U8 */, row.channels};
  ASSERT_TRUE(ui::DecodeWave(Clip(row.id), own, out));
  EXPECT_EQ(out, std::vector<std::uint8_t>(samples.begin(), samples.end()));

  // On a 44.1 kHz 16-bit stereo device it lasts as long as it should.
  ASSERT_TRUE(ui::DecodeWave(Clip(row.id), ui::AudioFormat{}, out));
  const double deviceSeconds = out.size() / (44100.0 * 4);
  EXPECT_NEAR(deviceSeconds, row.seconds, 0.01);
}

// Clips start and end on the centre line: no click when they start or are cut.
TEST_P(SoundClipLayout, StartsAndEndsQuietly) {
  const ClipRow& row = GetParam();
  const auto samples = Samples(row.id);
  ASSERT_GE(samples.size(), 2u * row.channels);
  for (std::size_t i = 0; i < row.channels; ++i) {
    EXPECT_NEAR(samples[i], 128, 3);
    EXPECT_NEAR(samples[samples.size() - 1 - i], 128, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(AllClips, SoundClipLayout, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return "Clip" + std::to_string(info.param.id); });

struct PitchRow {
  int id;
  double from, to;  // seconds
  double hz;
};

TEST(SoundClipPitch, TonesSitOnTheirNotes) {
  const PitchRow rows[] = {
      {61, 0.02, 0.31, 410},  // the refused-move buzzer
      {73, 0.62, 1.00, 650},  // ding
      {73, 1.32, 1.70, 325},  // dong
      {73, 2.02, 2.40, 325},  // dong
      {75, 0.02, 0.49, 690},  // the swelling exit tone
  };
  for (const auto& r : rows) {
    const auto samples = Channel(Samples(r.id), 1, 0);
    ASSERT_FALSE(samples.empty()) << r.id;
    EXPECT_NEAR(DominantHz(samples, 11025, r.from, r.to), r.hz, 0.02 * r.hz)
        << "clip " << r.id << " from " << r.from << " s";
  }
}

TEST(SoundClipShape, WaitChimeStartsAfterSixTenthsOfSilence) {
  const auto chime = Channel(Samples(73), 1, 0);
  ASSERT_EQ(chime.size(), 33024u);
  const auto silentEnd = static_cast<std::ptrdiff_t>(0.6 * 11025);
  EXPECT_EQ(std::count(chime.begin(), chime.begin() + silentEnd, 0.0), silentEnd);
  EXPECT_GT(Rms(chime, 0.21, 0.25), 10) << "the chime sounds right after the silence";
}

TEST(SoundClipShape, BuzzerIsSteadyAndExitToneSwells) {
  const auto buzz = Channel(Samples(61), 1, 0);
  const double level = Rms(buzz, 0.1, 0.9);
  for (int i = 0; i < 8; ++i) {
    const double part = 0.1 + 0.1 * i;
    EXPECT_NEAR(Rms(buzz, part, part + 0.1), level, 0.05 * level) << "buzzer at " << 10 * i + 10 << "%";
  }
  const auto swell = Channel(Samples(75), 1, 0);
  for (int i = 0; i < 5; ++i) {
    const double part = 0.05 + 0.15 * i;
    EXPECT_LT(Rms(swell, part, part + 0.15), Rms(swell, part + 0.15, part + 0.3))
        << "exit tone at " << 15 * i + 5 << "%";
  }
}

TEST(SoundClipShape, ClickIsShortAndBurstsFadeOut) {
  const auto click = Channel(Samples(64), 1, 0);
  EXPECT_LT(Rms(click, 0.6, 1.0), 0.05 * Rms(click, 0.0, 0.3));
  for (int id : {67, 70, 76}) {
    const auto s = Channel(Samples(id), 1, 0);
    EXPECT_LT(Rms(s, 0.8, 1.0), 0.3 * Rms(s, 0.0, 0.3)) << "clip " << id;
  }
}

// Heard on every misclick: a rounded tone, its few harmonics falling off
// fast, not a buzz with harmonics up to 3.7 kHz.
TEST(SoundClipShape, BuzzerIsRounded) {
  EXPECT_LT(ShareAbove(Channel(Samples(61), 1, 0), 11025, 0.02, 0.31, 1500), 0.003);
}

// Applause, not static: single claps stand out of the patter (many 5 ms
// stretches fall below half the level around them) and nothing hisses above
// the band of the hands.
TEST(SoundClipShape, CheerIsClapsInABand) {
  const auto cheer = Channel(Samples(67), 1, 0);
  EXPECT_LT(ShareAbove(cheer, 11025, 0.0, 0.3, 3500), 0.01);
  const auto blocks = BlockRms(cheer, 11025, 0.0, 0.4, 5);
  ASSERT_EQ(blocks.size(), 80u);
  int dips = 0;
  for (std::size_t i = 5; i + 5 < blocks.size(); ++i) {
    double around = 0;
    for (std::size_t j = i - 5; j <= i + 5; ++j) around += blocks[j] / 11;
    if (blocks[i] < 0.5 * around) ++dips;
  }
  EXPECT_GE(dips, 7) << "of 70 stretches";
}

// The swelling exit tone lets go over its last 40 ms or more instead of
// being cut at its loudest.
TEST(SoundClipShape, ExitToneEndsWithAFade) {
  const auto swell = Channel(Samples(75), 1, 0);
  const auto blocks = BlockRms(swell, 11025, 0.0, 1.0, 5);
  const double top = *std::max_element(blocks.begin(), blocks.end());
  std::size_t lastLoud = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i] >= 0.9 * top) lastLoud = i;
  }
  const double fadeMs = swell.size() / 11.025 - 5.0 * (lastLoud + 1);
  EXPECT_GE(fadeMs, 35);
}

TEST(SoundClipShape, BlipSoundsOnBothChannels) {
  for (int channel : {0, 1}) EXPECT_GT(Rms(Channel(Samples(72), 2, channel), 0.0, 0.2), 10) << "channel " << channel;
}

TEST(SoundClipShape, AboutTunePausesBetweenPhrases) {
  // Count stretches of at least 0.2 s of quiet between the first and the last note.
  const auto tune = Channel(Samples(74), 1, 0);
  ASSERT_EQ(tune.size(), 62310u);
  int pauses = 0, quiet = 0;
  for (std::size_t i = 8000 / 4; i < tune.size() - 8000 * 6 / 10; ++i) {
    quiet = std::abs(tune[i]) <= 1 ? quiet + 1 : 0;
    if (quiet == 8000 / 5) ++pauses;
  }
  EXPECT_GE(pauses, 3);
}

}  // namespace
