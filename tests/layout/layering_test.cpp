// Every #include "folder/..." under src/ points to its own folder or a
// lower layer.  Mode decoders never include each other, except that jt9
// may use jt65's hint scheme.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Layers, lowest first; folders on one row are peers and may not include
// each other.
const std::vector<std::vector<std::string>> kLayers = {
    {"support", "platform"},
    {"state"},
    {"dsp", "codec"},
    {"fec"},
    {"validate"},
    {"ft8", "ft4", "jt65", "superfox"},
    {"jt9"},
    {"host"},
};

// The row index is the layer number: support and platform get 0, jt9 6, host 7. A folder listed
// twice would keep its later row.
std::map<std::string, int> layer_of() {
  std::map<std::string, int> m;
  for (size_t i = 0; i < kLayers.size(); ++i)
    for (const auto& f : kLayers[i]) m[f] = static_cast<int>(i);
  return m;
}

// "" when the include is allowed, else the reason.
std::string judge(const std::map<std::string, int>& layers, const std::string& from,
                  const std::string& to) {
  // Tested before the lookup, so a folder without a layer may still include itself.
  if (from == to) return "";
  auto a = layers.find(from), b = layers.find(to);
  if (a == layers.end()) return "folder " + from + " has no layer";
  if (b == layers.end()) return "folder " + to + " has no layer";
  if (from == "jt9" && to == "jt65") return "";
  // For example dsp (2) to ft8 (5) points up, while ft8 to ft4 (both 5) points sideways.
  if (b->second > a->second) return "points to a higher layer";
  if (b->second == a->second) return "points sideways";
  return "";
}

// Checks the rule itself on fixed pairs, so that a judge that allowed everything could not let the
// scan below pass.
TEST(Layering, JudgesKnownCases) {
  const auto layers = layer_of();
  struct Case { const char* from; const char* to; bool ok; };
  const Case cases[] = {
      {"dsp", "support", true}, {"dsp", "state", true},  {"dsp", "ft8", false},
      {"codec", "dsp", false},  {"fec", "codec", true},  {"ft8", "ft4", false},
      {"jt9", "jt65", true},    {"jt65", "jt9", false},  {"state", "host", false},
      {"host", "superfox", true}, {"validate", "jt65", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(judge(layers, c.from, c.to).empty(), c.ok) << c.from << " -> " << c.to;
}

TEST(Layering, NoIncludeUnderSrcPointsUpOrSideways) {
  const auto layers = layer_of();
  const fs::path src = fs::path(ZV_TEST_SOURCE_DIR) / "src";
  // Captures only the first folder of a quoted path. Angle-bracket includes and quoted names
  // without a folder do not match and are not judged.
  const std::regex inc(R"(^\s*#\s*include\s+"([a-z0-9_]+)/[^"]+")");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    const auto rel = fs::relative(e.path(), src);
    // The first path component is the folder. A file directly under src gives its own name, which
    // has no layer, so its first folder include is reported.
    const std::string from = rel.begin()->string();
    std::ifstream in(e.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, inc)) continue;
      const std::string why = judge(layers, from, m[1].str());
      // EXPECT rather than ASSERT, so one run lists every offending include with its file and line
      // number.
      EXPECT_TRUE(why.empty()) << rel.string() << ":" << n << " (" << from << " -> "
                               << m[1].str() << "): " << why;
    }
  }
  // A scan that found few or no files would otherwise pass without having checked anything.
  EXPECT_GT(files, 50);
}

}  // namespace
