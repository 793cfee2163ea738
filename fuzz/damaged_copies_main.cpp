// Writes damaged copies of every trace file of the folders named on the command line into the last
// one, for the fuzz targets to start from: damaged_copies <folder>... <into folder>. A file whose map
// or blocks run past its end gives none.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "damaged_variants.h"

namespace {

/// The rule that made a copy as part of a file name: letters and digits, the others a dash.
std::string FileNamePart(std::string rule) {
  std::replace_if(rule.begin(), rule.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '-');
  return rule;
}

int WriteCopies(const std::filesystem::path& source, const std::filesystem::path& into) {
  std::ifstream file(source, std::ios::binary);
  const lumivane::test::Bytes image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  int written = 0;
  try {
    for (const lumivane::test::DamagedVariant& copy : lumivane::test::DamagedVariants(image)) {
      std::ofstream out(into / (source.stem().string() + "." + FileNamePart(copy.name) + ".sor"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(copy.image.data()), static_cast<std::streamsize>(copy.image.size()));
      written += out ? 1 : 0;
    }
  } catch (const std::exception&) {
    // A map the fixture edits cannot walk: the file is a seed as it is.
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder>... <into folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path into(argv[argc - 1]);
  std::filesystem::create_directories(into);
  int written = 0;
  for (int i = 1; i < argc - 1; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (entry.is_regular_file() && entry.path().extension() == ".sor") written += WriteCopies(entry.path(), into);
    }
  }
  std::printf("%d damaged copies written to %s\n", written, into.c_str());
  return 0;
}
