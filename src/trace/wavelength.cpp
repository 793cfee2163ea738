/*
 * Reads the FxdParams actual-wavelength field as display text, whole nanometres or a listed band.
 * Each path first normalises the field to tenths through WavelengthFieldTenths.
 */
#include "trace/wavelength.h"

#include <cmath>
#include <cstddef>

#include "platform/number_format.h"
#include "sor/sor_record.h"

std::string WavelengthText(std::int32_t tenths) {
  return tenths % 10 == 0 ? lumivane::Format("%d", tenths / 10) : lumivane::Format("%.1f", tenths / 10.0);
}

std::int32_t ConvertWavelengthField(std::int16_t field) {
  const std::int32_t tenths = WavelengthFieldTenths(field);
  const std::int32_t whole = tenths / 10;
  // Example: 13084 tenths give whole 1308, and the digit 4 keeps it at 1308.
  return tenths % 10 >= 5 ? whole + 1 : whole;
}

int WavelengthBandIndex(double wavelengthNm) {
  // The negated test also catches NaN, which fails every comparison.
  if (!(wavelengthNm >= kLowestWavelengthNm)) wavelengthNm = kUnstatedBandNm;
  int best = 0;
  for (int entry = 1; entry < static_cast<int>(kListedWavelengthsNm.size()); ++entry) {
    const auto gap = [&](int e) { return std::fabs(kListedWavelengthsNm[static_cast<std::size_t>(e)] - wavelengthNm); };
    // Strict less-than keeps the lower entry on a tie: 1305 stays at 1300, not 1310.
    if (gap(entry) < gap(best)) best = entry;
  }
  return best;
}

std::int32_t WavelengthBandNm(double wavelengthNm) {
  return kListedWavelengthsNm[static_cast<std::size_t>(WavelengthBandIndex(wavelengthNm))];
}

std::int32_t NominalWavelengthNm(std::int16_t field) { return WavelengthBandNm(WavelengthFieldTenths(field) / 10.0); }

std::int32_t TraceBandNm(const SorRecord& record) { return NominalWavelengthNm(record.FxdParams.ActualWavelength); }
