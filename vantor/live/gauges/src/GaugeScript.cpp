/*
 * Builds the Lua script text of a gauges page from catalog records, with every line ending in CR
 * LF. The script declares a gauge variable and a value variable per selected record, a Name
 * function returning the page name, and a Setup that creates and configures each gauge through the
 * page's gauge functions. A Periodic function then runs each record's read statement and moves its
 * needle. RefreshRecordFromGauge writes a gauge's range, bands and decimals back into a record in
 * the same argument text that Setup splices in.
 */
#include "vantor/live/gauges/GaugeScript.h"

#include "vantor/live/GeneratedScript.h"
#include "vantor/live/gauges/DialGeometry.h"

namespace vantor::live {

namespace {

constexpr const char* kEol = "\r\n";

// Example: {0, 100} gives "0.000000,100.000000".
std::string Joined(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
        if (!out.empty()) out += ',';
        out += FormatFixed(v, 6);
    }
    return out;
}

}  // namespace

// Returns the first record with the given name, or null if there is none.
const SCatalogRecord* FindRecord(const std::vector<SCatalogRecord>& catalog, const std::string& name) {
    for (const SCatalogRecord& record : catalog) {
        if (record[kFieldName] == name) return &record;
    }
    return nullptr;
}

std::string GenerateGaugeScript(const std::string& pageName, const std::vector<std::string>& selected,
                                const std::vector<SCatalogRecord>& catalog) {
    std::vector<const SCatalogRecord*> records;
    // Names not in the catalog are dropped. The rest keep their selection order, and a name
    // selected twice appears twice.
    for (const std::string& name : selected) {
        if (const SCatalogRecord* record = FindRecord(catalog, name)) records.push_back(record);
    }
    std::string gaugeVars;
    std::string valueVars;
    std::string setup;
    std::string reads;
    std::string updates;
    for (const SCatalogRecord* r : records) {
        const SCatalogRecord& f = *r;
        const std::string& g = f[kFieldGaugeVariable];
        // -1 is a placeholder until Setup stores the index that NewGauge returns.
        gaugeVars += g + " = -1" + kEol;
        valueVars += f[kFieldValueVariable] + " = 0" + kEol;
        setup += "\t" + g + " = NewGauge()" + kEol;
        setup += kEol;
        setup += "\tSetName(" + g + ", " + LuaQuoted(f[kFieldName]) + ")" + kEol;
        setup += "\tSetUnit(" + g + ", " + LuaQuoted(f[kFieldUnit]) + ")" + kEol;
        // The range, decimals, bands and statements are spliced in unquoted, so their fields must
        // already be Lua text. Only the name and unit are quoted.
        setup += "\tSetRange(" + g + ", " + f[kFieldRange] + ")" + kEol;
        setup += "\tSetValueDecimals(" + g + "," + f[kFieldValueDecimals] + ")" + kEol;
        setup += "\tSetRangeDecimals(" + g + "," + f[kFieldRangeDecimals] + ")" + kEol;
        setup += "\tSetRanges(" + g + "," + f[kFieldBands] + ")" + kEol;
        setup += "\tUpdateNeedle(" + g + ",0)" + kEol;
        setup += "\t" + f[kFieldSetupStatement] + kEol;
        setup += kEol;
        reads += "\t" + f[kFieldReadStatement] + kEol;
        updates += "\tUpdateNeedle(" + g + "," + f[kFieldValueVariable] + ")" + kEol;
    }
    std::string script;
    script += gaugeVars + kEol;
    script += valueVars + kEol;
    script += std::string("function Name()") + kEol + "\treturn " + LuaQuoted(pageName) + kEol + "end" +
              kEol + kEol;
    script += std::string("function Setup()") + kEol + kEol + setup + "end" + kEol + kEol;
    script += std::string("function Periodic()") + kEol + kEol;
    script += std::string("\tvalBatt=ReceiveData(64,2)") + kEol;
    // The reads and needle updates run only when this check passes.
    script += std::string("\tif valBatt > 284 then") + kEol + kEol;
    script += reads + kEol;
    script += updates + kEol;
    script += std::string("\tend") + kEol + kEol;
    script += std::string("end") + kEol;
    return script;
}

void RefreshRecordFromGauge(SCatalogRecord& record, const SGaugeLook& look) {
    // Written as "min,max", the argument text SetRange expects.
    record[kFieldRange] = Joined({look.minimum, look.maximum});
    // Six numbers in green, yellow, red order, matching the seven-argument form of SetRanges.
    record[kFieldBands] = Joined(
        {look.green.low, look.green.high, look.yellow.low, look.yellow.high, look.red.low, look.red.high});
    record[kFieldRangeDecimals] = std::to_string(look.rangeDecimals);
    record[kFieldValueDecimals] = std::to_string(look.valueDecimals);
}

}  // namespace vantor::live
