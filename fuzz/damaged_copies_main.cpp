// Writes damaged copies of every trace file of the folders named on the command line into the last
// one, for the fuzz targets to start from: damaged_copies <folder>... <into folder>. A file whose map
// cannot be walked gives none.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "damaged_copies.h"

namespace {

int WriteCopies(const std::filesystem::path& source, const std::filesystem::path& into) {
  std::ifstream file(source, std::ios::binary);
  const lumivane::test::Bytes image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  int written = 0;
  try {
    for (const lumivane::test::DamagedCopy& copy : lumivane::test::DamagedCopies(image)) {
      std::ofstream out(into / (source.stem().string() + "." + copy.rule + ".sor"), std::ios::binary);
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
