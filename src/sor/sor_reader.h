#pragma once
// Reading a trace file image into a SorRecord. Each reader checks what can refuse the file first,
// then parses into a zeroed record: the target is replaced only on success, so fields of an
// earlier file never survive into the next, and a refused file leaves the target untouched.
#include <cstdint>
#include <span>

#include "sor/sor_crc.h"
#include "sor/sor_record.h"

enum class SorReadResult {
  kOk,
  kNotSorFile,    // no "Map" at the start of a revision-2 file ("Not Bellcore File !")
  kWrongVersion,  // Map revision other than 2.xx ("Version of file wrong !")
  kTooLarge,      // image longer than MaxTraceFileSize ("File too large !")
};

/// Reads a revision-2 image, finding each block by its name. With `checksum`, a file read (kOk) has
/// its checksum tested there.
SorReadResult ReadSorV2(std::span<const std::uint8_t> image, SorRecord& target, SorChecksumStatus* checksum = nullptr);

/// Reads a revision-1 image, block after block from the map size on; `checksum` as ReadSorV2.
SorReadResult ReadSorV1(std::span<const std::uint8_t> image, SorRecord& target, SorChecksumStatus* checksum = nullptr);

/// Reads with the reader IsSorV2 chooses.
SorReadResult ReadSorImage(std::span<const std::uint8_t> image, SorRecord& target);

/// Reads as ReadSorImage and tests the file's checksum as VerifySorChecksum, in the one pass over the
/// file's bytes that keeps them.
SorReadResult ReadSorImage(std::span<const std::uint8_t> image, SorRecord& target, SorChecksumStatus& checksum);
