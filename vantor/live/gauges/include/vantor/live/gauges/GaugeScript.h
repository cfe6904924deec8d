#pragma once
// The gauge page script written from catalog records: variables, Name, Setup with one block per
// gauge and Periodic that reads and shows the values while the ECU's battery item says the
// ignition is on. Lines end with CR LF; names and units are quoted as Lua strings, the other
// fields are pasted as the catalog holds them.
#include <string>
#include <vector>

#include "vantor/live/CatalogFile.h"
#include "vantor/live/gauges/Gauge.h"

namespace vantor::live {

// Catalog fields by number.
enum ECatalogField {
    kFieldName = 0,
    kFieldUnit = 1,
    kFieldGaugeVariable = 2,
    kFieldValueVariable = 3,
    kFieldRange = 4,
    kFieldValueDecimals = 5,
    kFieldRangeDecimals = 6,
    kFieldBands = 7,
    kFieldReadStatement = 8,
    kFieldSetupStatement = 9,
};

// The record of that exact name (the first in catalog order), or null.
const SCatalogRecord* FindRecord(const std::vector<SCatalogRecord>& catalog, const std::string& name);

// The script for the selected names in their order; names without a record are left out.
std::string GenerateGaugeScript(const std::string& pageName, const std::vector<std::string>& selected,
                                const std::vector<SCatalogRecord>& catalog);

// A record brought up to date from the gauge that shows it: range and bands as "%f" lists,
// decimals as "%d".
void RefreshRecordFromGauge(SCatalogRecord& record, const SGaugeLook& look);

}  // namespace vantor::live
