// pomini-tool check | worktime | wage: number checks, credited minutes and work units of
// one worker-day, and the money of one daily wage row.
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "core/checks.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/wage.h"
#include "core/worktime.h"
#include "core/workunits.h"
#include "tool_common.h"
#include "tool_options.h"

namespace pomini::tool {

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// Parses the whole stream as one JSON value; syntax errors and numbers beyond the double range
// both become usage errors, and any root that is not an object is refused.
json readObject(std::istream& in) {
    json root;
    try {
        root = json::parse(in);
    } catch (const json::parse_error& e) {
        throw UsageError(std::string("malformed JSON: ") + e.what());
    } catch (const json::out_of_range& e) {
        // A number beyond the double range.
        throw UsageError(std::string("malformed JSON: ") + e.what());
    }
    if (!root.is_object()) throw UsageError("the input must be one JSON object");
    return root;
}

// The member of an object, or null when it is missing.
const json& member(const json& object, const char* key) {
    // A static null lets the reference stay valid after return; callers cannot tell a missing key
    // from an explicit null.
    static const json null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// Null gives empty text, and a number is turned into text through core::fsFloattostr; anything
// else is a usage error naming what.
std::string textOf(const json& value, const std::string& what) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() && !value.is_boolean()) return core::fsFloattostr(value.get<double>());
    throw UsageError(what + " must be a text or a number");
}

// Null counts as 0; a string must pass core::strictNumber, and its rejection is reported with the
// field name and the offending text.
double numberOf(const json& value, const std::string& what) {
    if (value.is_null()) return 0;
    if (value.is_number() && !value.is_boolean()) return value.get<double>();
    if (value.is_string()) {
        try {
            return core::strictNumber(value.get<std::string>());
        } catch (const std::invalid_argument&) {
            throw UsageError(what + ": '" + value.get<std::string>() + "' is not a number");
        }
    }
    throw UsageError(what + " must be a number");
}

// A database row given as {column: number or text}; null columns count as missing.
core::ColumnRow columnRow(const json& value, const std::string& what) {
    // Numbers go in through setNumber and texts through setText; arrays, objects and booleans
    // inside the row fail with a path such as "plday.column".
    if (!value.is_object()) throw UsageError(what + " must be an object or null");
    core::ColumnRow row;
    for (const auto& [column, v] : value.items()) {
        if (v.is_null()) continue;
        if (v.is_number() && !v.is_boolean()) {
            row.setNumber(column, v.get<double>());
        } else if (v.is_string()) {
            row.setText(column, v.get<std::string>());
        } else {
            throw UsageError(what + "." + column + " must be a text or a number");
        }
    }
    return row;
}

// Whole numbers print without a fraction.
ojson jsonNumber(double v) {
    // Below 2^53 every whole double converts to int64 exactly, so 480.0 prints as 480 while 7.5
    // stays a fraction; NaN and infinities fail the test and stay doubles.
    if (std::fabs(v) < 9007199254740992.0 && v == std::trunc(v)) {
        return static_cast<std::int64_t>(v);
    }
    return v;
}

// Null and the empty text both mean no time; any other text goes through core::fsTimePoint, whose
// errors surface through checked.
std::string timePoint(const json& value, const char* what) {
    if (value.is_null()) return {};
    if (!value.is_string()) throw UsageError(std::string(what) + " must be a text or null");
    const std::string text = value.get<std::string>();
    if (text.empty()) return {};
    return core::fsTimePoint(text);
}

// Runs a computation, turning rule errors about the input into usage errors.
template <typename F>
void checked(F&& f) {
    // Only these three standard exception types become usage errors, keeping their messages;
    // anything else propagates unchanged.
    try {
        f();
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    } catch (const std::domain_error& e) {
        throw UsageError(e.what());
    } catch (const std::out_of_range& e) {
        throw UsageError(e.what());
    }
}

}  // namespace

// Exactly two words are accepted: the kind of check, then the text to check.
int runCheck(const Args& args, std::istream&, std::ostream& out) {
    const Options o = parseOptions(args, 0, {});
    if (o.positional.size() != 2) throw usageError(usage::kCheck);
    const std::string& kind = o.positional[0];
    const std::string& text = o.positional[1];
    if (kind == "rrn") {
        out << (core::fbJunoChk(text) ? "ok" : "fail") << '\n';
    } else if (kind == "bizno") {
        out << (core::fbJnoChk(text) ? "ok" : "fail") << '\n';
    } else if (kind == "tel") {
        // The phone check prints whatever code core::fiTelErrorChk returns, not ok or fail.
        out << core::fiTelErrorChk(text) << '\n';
    } else {
        throw UsageError("unknown check '" + kind + "' (rrn, bizno or tel)");
    }
    return 0;
}

// Takes no words; all input comes as one JSON object on the input stream.
int runWorktime(const Args& args, std::istream& in, std::ostream& out) {
    if (!parseOptions(args, 0, {}).positional.empty()) throw usageError(usage::kWorktime);
    const json root = readObject(in);
    const json& dateValue = member(root, "date");
    if (!dateValue.is_string() || !core::isYmd(dateValue.get<std::string>())) {
        throw UsageError("date must be a text yyyymmdd");
    }
    const std::string date = dateValue.get<std::string>();

    std::optional<core::ColumnRow> plday;
    // plday is optional and reaches fiDayType as a pointer, null when absent.
    if (const json& p = member(root, "plday"); !p.is_null()) plday = columnRow(p, "plday");
    const json& settings = member(root, "settings");
    if (!settings.is_null() && !settings.is_object())
        throw UsageError("settings must be an object");

    ojson result;
    // The rule computations run inside checked so that rejections of the input report as usage
    // errors.
    checked([&] {
        const core::DayType type = core::fiDayType(date, plday ? &*plday : nullptr);
        const std::string typeName = core::dayTypeName(type);
        std::optional<core::ColumnRow> row;
        if (settings.is_object()) {
            // The settings object is keyed by the day-type name; with no matching entry rowPtr
            // stays null and the core functions get no settings row.
            if (const json& r = member(settings, typeName.c_str()); !r.is_null()) {
                row = columnRow(r, "settings." + typeName);
            }
        }
        const core::ColumnRow* rowPtr = row ? &*row : nullptr;
        const std::string arrival = timePoint(member(root, "in"), "in");
        const std::string departure = timePoint(member(root, "out"), "out");
        const core::BandTable table = core::buildBandTable(date, rowPtr);
        // The minutes and the work units come from the same band table and the same arrival and
        // departure.
        const core::DayUnits units = core::dayUnits(table, arrival, departure);
        result["daytype"] = typeName;
        result["start"] = core::fsPlTimeStart(rowPtr);
        result["minutes"] = core::pWorkMinSave(table, arrival, departure);
        result["units"] = ojson::array();
        for (const double u : units.units) result["units"].push_back(jsonNumber(u));
    });
    // ordered_json keeps the insertion order, so the output is always daytype, start, minutes,
    // units.
    out << result.dump() << '\n';
    return 0;
}

int runWage(const Args& args, std::istream& in, std::ostream& out) {
    if (!parseOptions(args, 0, {}).positional.empty()) throw usageError(usage::kWage);
    const json root = readObject(in);

    core::WageRow row;
    if (const json& r = member(root, "row"); !r.is_null()) {
        if (!r.is_object()) throw UsageError("row must be an object");
        for (const auto& [column, v] : r.items()) {
            // Every key must be a wage-row column; values go through numberOf, so numeric text is
            // accepted and null sets the column to 0.
            if (!core::WageRow::isColumn(column)) {
                throw UsageError("'" + column + "' is not a money column of the wage row");
            }
            row.at(column) = numberOf(v, "row." + column);
        }
    }
    const json& changed = member(root, "changed");
    const json& values = member(root, "values");
    if (!changed.is_null() && !changed.is_string()) throw UsageError("changed must be a text");
    if (!values.is_null() && !values.is_string()) throw UsageError("values must be a text");

    // All amounts start at zero; when given, the array must have exactly as many entries as
    // SuppliedAmounts holds.
    core::SuppliedAmounts supplied{};
    if (const json& s = member(root, "supplied"); !s.is_null()) {
        if (!s.is_array() || s.size() != supplied.size()) {
            throw UsageError("supplied must be an array of six amounts [sd1,sd2,sd3,gj1,gj2,gj3]");
        }
        for (std::size_t i = 0; i < supplied.size(); ++i) {
            supplied[i] = numberOf(s[i], "supplied[" + std::to_string(i) + "]");
        }
    }
    core::ColumnRow nmconf;
    if (const json& n = member(root, "nmconf"); !n.is_null()) nmconf = columnRow(n, "nmconf");
    core::TaxRow tax;
    // Missing tax fields fall back to 0, or to empty text for byrate3, through numberOf and
    // textOf.
    if (const json& t = member(root, "tax"); !t.is_null()) {
        if (!t.is_object()) throw UsageError("tax must be an object");
        tax.bygkumk = numberOf(member(t, "bygkumk"), "tax.bygkumk");
        tax.byrate1 = numberOf(member(t, "byrate1"), "tax.byrate1");
        tax.byrate2 = numberOf(member(t, "byrate2"), "tax.byrate2");
        tax.byrate3 = textOf(member(t, "byrate3"), "tax.byrate3");
    }

    // A changed or values member that is absent turns into empty text; pSumWDay works on row,
    // which is read back afterwards.
    checked([&] {
        core::pSumWDay(row, changed.is_string() ? changed.get<std::string>() : std::string(),
                       values.is_string() ? values.get<std::string>() : std::string(), supplied,
                       tax, nmconf);
    });
    ojson result;
    result["row"] = ojson::object();
    // Every column of the wage row is printed, in WageRow::columns() order, not only those the
    // input gave.
    for (const auto& column : core::WageRow::columns()) {
        result["row"][column] = jsonNumber(row.at(column));
    }
    out << result.dump() << '\n';
    return 0;
}

}  // namespace pomini::tool
