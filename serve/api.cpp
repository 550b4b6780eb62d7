// The API behind the page: JSON requests in, JSON answers out, each run in
// process on its own console; the queue of runs at once.
#include <algorithm>
#include <new>

#include <nlohmann/json.hpp>

#include "app/units_shown.h"
#include "console/quantities.h"
#include "programs/all_programs.h"
#include "serve/serve.h"

namespace serve {

using namespace console;
using namespace app;
using Json = nlohmann::ordered_json;

// ---- The runs at once ----------------------------------------------------------------

RunGate::RunGate(int places, int queue) : places_(std::max(places, 1)), queue_(std::max(queue, 0)) {}

// Clearing the gate makes a second release do nothing, so one grant is counted back once. The
// notify comes after the lock's scope, so the woken thread does not run straight into a mutex
// still held here.
void RunGate::Ticket::release() {
  if (gate == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(gate->mutex_);
    --gate->running_;
  }
  gate->freed_.notify_one();
  gate = nullptr;
}

RunGate::Entry RunGate::enter(std::chrono::milliseconds wait, Ticket& ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_) return Entry::Closed;
  if (running_ < places_) {
    ++running_;
    ticket.gate = this;
    return Entry::Granted;
  }
  if (waiting_ >= queue_) return Entry::Full;
  ++waiting_;
  bool got = freed_.wait_for(lock, wait, [&] { return closed_ || running_ < places_; });
  --waiting_;
  if (closed_) return Entry::Closed;
  if (!got) return Entry::TimedOut;
  ++running_;
  ticket.gate = this;
  return Entry::Granted;
}

int RunGate::waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

void RunGate::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  freed_.notify_all();
}

namespace {

// ---- Requests ---------------------------------------------------------------------

// A request that cannot be served: its HTTP status and the one-line message.
struct Refused {
  // The handlers throw this from any depth, and answer() turns it into the reply.
  int status;
  std::string message;
};

constexpr const char* kServer = "hydraulics serve";

// Writes the document on one line. Bytes that are not UTF-8 become the replacement character; the
// library's default would throw on them, and texts from data or reports go through here.
std::string dump(const Json& doc) { return doc.dump(-1, ' ', false, Json::error_handler_t::replace); }

Reply json_reply(int status, const Json& doc) { return {status, "application/json", dump(doc) + "\n", 0}; }

Reply error_reply(int status, const std::string& message) { return json_reply(status, Json{{"error", message}}); }

// The body as a JSON object whose fields are among `known`.
Json parse_body(std::string_view body, std::initializer_list<const char*> known) {
  Json doc;
  try {
    doc = Json::parse(body);
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at ...": the message
    // alone; a number beyond a double's range (1e999) is out_of_range.
    std::string what = e.what();
    std::size_t at = what.find("] ");
    throw Refused{400, std::string(kServer) + (dynamic_cast<const Json::parse_error*>(&e) ? ": the request is not JSON: "
                                                                                           : ": the request's JSON cannot be read: ") +
                           (at == std::string::npos ? what : what.substr(at + 2))};
  }
  if (!doc.is_object()) throw Refused{400, std::string(kServer) + ": the request is not a JSON object"};
  for (const auto& [key, value] : doc.items()) {
    bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
    if (!ok) {
      std::string names;
      for (const char* k : known) names += std::string(names.empty() ? "" : ", ") + k;
      throw Refused{400, std::string(kServer) + ": unknown field " + shown_item(key) + " (the fields are " + names + ")"};
    }
  }
  return doc;
}

std::string type_error(const char* field, const char* wanted) {
  return std::string(kServer) + ": the field \"" + field + "\" must be " + wanted;
}

// Returns a reference to the listed program itself, so its address can be kept in a request. A
// missing or non-text name is a 400, a name that matches no program a 404.
const Program& program_of(const Json& doc) {
  // Tested before the subscript, because reading a missing key of a const Json is undefined rather
  // than null.
  if (!doc.contains("program")) throw Refused{400, std::string(kServer) + ": the request names no program"};
  if (!doc["program"].is_string()) throw Refused{400, type_error("program", "a text")};
  std::string name = doc["program"].get<std::string>();
  for (const Program* program : programs::all_programs)
    if (name == program->name) return *program;
  std::string names;
  for (const Program* program : programs::all_programs) names += std::string(names.empty() ? "" : ", ") + program->name;
  throw Refused{404, std::string(kServer) + ": no program " + shown_item(name) + "; the programs are " + names};
}

// An absent field and an explicit null both give `otherwise`; a number or a text such as "true" is
// refused, not converted.
bool flag(const Json& doc, const char* field, bool otherwise) {
  if (!doc.contains(field) || doc[field].is_null()) return otherwise;
  if (!doc[field].is_boolean()) throw Refused{400, type_error(field, "true or false")};
  return doc[field].get<bool>();
}

// No data and empty data stay apart: absent or null gives nullopt, while "" is a text of no
// characters. The caller passes the difference on.
std::optional<std::string> data_text(const Json& doc) {
  if (!doc.contains("data") || doc["data"].is_null()) return std::nullopt;
  if (!doc["data"].is_string()) throw Refused{400, type_error("data", "a text (the data file's lines)")};
  return doc["data"].get<std::string>();
}

// The data's name in messages: a short label of plain characters.
std::string source_of(const Json& doc) {
  if (!doc.contains("source") || doc["source"].is_null()) return "data";
  if (!doc["source"].is_string()) throw Refused{400, type_error("source", "a text")};
  std::string source = doc["source"].get<std::string>();
  // The label is printed inside one-line messages, hence no control characters: a tab or a line
  // break is refused, as are an empty label and one of 81 characters. A blank inside it is
  // allowed.
  bool plain = !source.empty() && source.size() <= 80 &&
               std::all_of(source.begin(), source.end(), [](char c) { return c >= ' ' && c <= '~'; });
  if (!plain) throw Refused{400, type_error("source", "1 to 80 printable ASCII characters")};
  return source;
}

// ---- Answers ---------------------------------------------------------------------------

// The quantity a declared unit measures, where an item in it takes a unit
// ("discharge"); none for a pure number and for consistent units.
const Quantity* quantity_of(std::string_view declared) {
  const Quantity* quantity = find_quantity(declared);
  return quantity != nullptr && *quantity->name != '\0' ? quantity : nullptr;
}

// The unit a number without one is read in, as the data settle it: the
// units library's form of it where the item has a quantity ("lbf/ft^3"),
// as the choices of units write it.
std::string settled_unit(std::string_view declared, UnitSystem system) {
  const Quantity* quantity = quantity_of(declared);
  bool settled = system == UnitSystem::Metric || system == UnitSystem::Feet;
  return quantity != nullptr && settled ? quantity_form(*quantity, system) : unit_in(declared, system);
}

Json layout_json(const Program& program) {
  Json records = Json::array();
  for (const DataRecord& record : program.method.layout) {
    Json items = Json::array();
    for (const DataItem& item : record.items) {
      // What it measures and the units people give it in: the choices of a
      // unit beside its field.
      const Quantity* quantity = quantity_of(item.unit);
      Json units = Json::array();
      if (quantity != nullptr)
        for (std::string_view unit : used_units(*quantity)) units.push_back(unit);
      items.push_back({{"name", item.name}, {"meaning", item.meaning}, {"unit", item.unit}, {"count", item.count},
                       {"most", item.most}, {"settles", item.settles != Settles::Nothing},
                       {"quantity", quantity != nullptr ? Json(quantity->name) : Json(nullptr)}, {"units", units}});
    }
    const char* repeat = record.repeat == DataRecord::Once ? "once" : record.repeat == DataRecord::Counted ? "counted" : "to the end";
    records.push_back({{"record", record.name},
                       {"repeat", repeat},
                       {"count", record.count ? Json(record.count) : Json(nullptr)},
                       {"extra", record.extra},
                       {"first", record.first},
                       {"items", items}});
  }
  return records;
}

// The items of the data, record by record as the layout groups them, each
// as written; the items past the layout's end; the first line that cannot
// be split.
Json records_json(const Program& program, const DataList& data) {
  Json records = Json::array(), left = Json::array();
  std::vector<SplitItem> items = data.remaining_items();
  // The numbers given with a unit as the run reads them, converted (none
  // where the data's units cannot be converted: the run says why), and the
  // systems the data settle, found from those numbers ("32.2 ft/s^2" for G
  // settles feet).
  std::vector<std::string> read_as(items.size());
  DataList converted = data;
  std::vector<SplitItem> numbers = convert_data_units(program, converted).empty() ? converted.remaining_items() : items;
  std::vector<std::string> written = written_texts(converted, numbers.size());
  for (std::size_t k = 0; k < written.size() && k < read_as.size(); ++k)
    if (!written[k].empty()) read_as[k] = numbers[k].text;
  std::vector<UnitSystem> systems = item_systems(program, numbers);
  LayoutCursor places(program.method.layout);
  for (std::size_t at = 0; at < items.size(); ++at) {
    const SplitItem& item = items[at];
    std::optional<ItemPlace> place = places.next();
    if (!place) {
      left.push_back({{"text", item.text}, {"quoted", item.quoted}});
      continue;
    }
    if (place->starts_record || records.empty())
      records.push_back({{"kind", place->record - program.method.layout.data()},
                         {"record", place->record->name},
                         {"number", place->number},
                         {"items", Json::array()}});
    records.back()["items"].push_back({{"name", place->name()},
                                       {"item", place->item->name},
                                       {"index", place->index},
                                       {"text", item.text},
                                       {"quoted", item.quoted},
                                       {"study", study_name(*place)},
                                       {"settled_unit", settled_unit(place->item->unit, systems[at])},
                                       {"read_as", read_as[at].empty() ? Json(nullptr) : Json(read_as[at])}});
    places.advance(item.text);
  }
  // The items stop at the first line that cannot be split, if there is one.
  Json bad = nullptr;
  std::vector<UnreadItem> unread = data.unread(static_cast<int>(std::min<std::size_t>(items.size() + 1, 1u << 30)));
  if (!unread.empty() && !unread.back().splits)
    bad = std::string(program.name) + ": " + data.source() + " line " + std::to_string(unread.back().place.line) +
          " cannot be split (" + unread.back().text + "): the items before it are read";
  return {{"records", records}, {"left_over", left}, {"bad_line", bad}};
}

Json program_json(const Program& program) {
  Json results = Json::array();
  for (const ResultItem& result : program.method.results)
    results.push_back({{"name", result.name}, {"meaning", result.meaning}, {"unit", result.unit}});
  Json series = Json::array();
  for (const Series& s : program.method.series) {
    Json columns = Json::array();
    for (const Column& column : s.columns) columns.push_back({{"name", column.name}, {"unit", column.unit}});
    series.push_back({{"name", s.name}, {"title", s.title}, {"columns", columns}});
  }
  // The systems its results can be shown in: those of a program whose data
  // settle its units.
  const bool settles = settles_units(program);
  Json entry = {{"name", program.name},    {"summary", program.summary},      {"check", program.check != nullptr},
                {"picture", program.plot != nullptr}, {"layout", layout_json(program)}, {"results", results},
                {"series", series},        {"data", print_data_text(program)},
                {"result_units", settles ? Json::array({"SI", "US"}) : Json::array()}};
  entry.update(records_json(program, DataList(program.method.data)));
  return entry;
}

// The check's tolerance, a percentage as --tolerance takes it: a number or
// its text; none: kTolerance.
double tolerance_of(const Json& doc) {
  if (!doc.contains("tolerance") || doc["tolerance"].is_null()) return kTolerance;
  const Json& given = doc["tolerance"];
  std::optional<double> fraction;
  if (given.is_string()) fraction = tolerance_fraction(given.get<std::string>());
  else if (given.is_number()) fraction = tolerance_fraction(given.dump());
  if (!fraction) throw Refused{400, std::string(kServer) + ": the field \"tolerance\": " + kToleranceWanted};
  return *fraction;
}

// The unit system the results are shown in, as --units takes it: "SI" or
// "US"; none (absent or null): the data's own.
std::optional<UnitSystem> units_of(const Json& doc) {
  if (!doc.contains("units") || doc["units"].is_null()) return std::nullopt;
  std::optional<UnitSystem> asked = doc["units"].is_string() ? asked_units(doc["units"].get<std::string>()) : std::nullopt;
  if (!asked) throw Refused{400, type_error("units", "\"SI\" or \"US\" (absent or null: the data's own units)")};
  return asked;
}

// The units asked for, in the answer: "SI", "US", or null where the values
// are in the data's own (which each unit names).
Json units_json(std::optional<UnitSystem> units) { return units ? Json(units_name(*units)) : Json(nullptr); }

Json row_json(const accurate::Row& row) {
  return {{"quantity", row.quantity},
          {"unit", row.unit},
          {"group", row.group},
          {"printed", row.printed},
          {"accurate", row.accurate ? Json(*row.accurate) : Json(nullptr)},
          {"difference", row.accurate ? Json(row.difference()) : Json(nullptr)},
          {"allowed", row.allowed},
          {"status", accurate::status_name(row.status)},
          {"reason", row.reason},
          {"comparison", row.comparison}};
}

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Each export of the table under its name (null where it was not made) and
// "downloads": those the page offers, in the table's order, each with its
// file's name (`base` and the format's suffix) and media type, which the
// page makes its links of.
void add_exports(Json& out, std::string_view base,
                 const std::array<std::optional<std::string>, kExportCount>& exports) {
  Json downloads = Json::array();
  // Bound: the table's rows.
  for (std::size_t k = 0; k < kExportCount; ++k) {
    const ExportFormat& format = kExportFormats[k];
    out[format.name] = text_or_null(exports[k]);
    if (format.offered && exports[k])
      downloads.push_back({{"export", format.name},
                           {"file", std::string(base) + format.suffix},
                           {"type", format.media_type}});
  }
  out["downloads"] = downloads;
}

// The rows of the export table an "exports" array names; with `series`,
// "series" too (a run's: the JSON export's series alone), which it says.
std::array<bool, kExportCount> exports_wanted(const Json& wanted, bool* series) {
  std::string kinds = "an array of ";
  // Bound: the table's rows.
  for (const ExportFormat& format : kExportFormats) kinds.append("\"").append(format.name).append("\", ");
  kinds += series != nullptr ? "and \"series\"" : "none or more";
  if (!wanted.is_array()) throw Refused{400, type_error("exports", kinds.c_str())};
  std::array<bool, kExportCount> exports{};
  if (series != nullptr) *series = false;
  for (const Json& kind : wanted) {
    std::string k = kind.is_string() ? kind.get<std::string>() : "";
    const ExportFormat* format = export_format(k);
    if (format == nullptr && (series == nullptr || k != "series")) throw Refused{400, type_error("exports", kinds.c_str())};
    if (format == nullptr) *series = true;
    else exports[static_cast<std::size_t>(format - kExportFormats)] = true;
  }
  return exports;
}

Json strings(const std::vector<std::string>& list) {
  // Starts as an array, so an empty list is written as [] and not as null.
  Json out = Json::array();
  for (const std::string& s : list) out.push_back(s);
  return out;
}

// A place among the runs at once, or the 503 that says there is none.
RunGate::Ticket take_place(RunGate& gate, const Limits& limits) {
  RunGate::Ticket ticket;
  switch (gate.enter(limits.wait, ticket)) {
    case RunGate::Entry::Granted: return ticket;
    case RunGate::Entry::Full:
      throw Refused{503, std::string(kServer) + ": busy: " + std::to_string(limits.runs) + " runs at once and " +
                             std::to_string(limits.queue) + " waiting; try again in a moment"};
    case RunGate::Entry::TimedOut: break;
    case RunGate::Entry::Closed: throw Refused{503, std::string(kServer) + ": the server is stopping"};
  }
  throw Refused{503, std::string(kServer) + ": busy: no run could start within " +
                         std::to_string(limits.wait.count() / 1000) + " s; try again in a moment"};
}

// An answer, or the refusal a request met; memory running out is a 503.
template <class Body>
Reply answer(Body body) {
  // Each handler's work runs inside this, so a refusal can be thrown from any helper. Both 503
  // answers carry a retry time, as the same request may succeed later. Other exceptions pass
  // through to the caller.
  try {
    return body();
  } catch (const Refused& refused) {
    Reply reply = error_reply(refused.status, refused.message);
    if (refused.status == 503) reply.retry_after = 1;
    return reply;
  } catch (const std::bad_alloc&) {
    Reply reply = error_reply(503, std::string(kServer) + ": out of memory");
    reply.retry_after = 1;
    return reply;
  }
}

}  // namespace

Service::Service(Limits limits, Console::Clock clock)
    : limits_(limits), clock_(std::move(clock)), gate_(limits.runs, limits.queue) {
  Json list = Json::array();
  for (const Program* program : programs::all_programs) list.push_back(program_json(*program));
  Json bounds = {{"body", limits_.body},
                 {"report", limits_.run.report},
                 {"rows", limits_.run.rows},
                 {"runs", limits_.runs},
                 {"queue", limits_.queue},
                 {"wait_s", limits_.wait.count() / 1000.0},
                 {"study_s", limits_.study.count() / 1000.0},
                 {"study_results", limits_.study_results}};
  programs_ = dump(Json{{"programs", list}, {"limits", bounds}}) + "\n";
}

void Service::stop() {
  stopping_ = true;
  gate_.close();
}

Reply Service::programs() const { return {200, "application/json", programs_, 0}; }

Reply Service::data(std::string_view body) const {
  // Splits the data without running the program, so it takes no place at the gate and answers even
  // when all the places are in use.
  return answer([&] {
    Json doc = parse_body(body, {"program", "data", "source"});
    const Program& program = program_of(doc);
    std::optional<std::string> text = data_text(doc);
    std::string source = source_of(doc);
    Json out = records_json(program, data_of(program, text, source));
    out["data_file"] = data_file_text(program, text, source);
    return json_reply(200, out);
  });
}

Reply Service::run(std::string_view body) {
  return answer([&] {
    Json doc = parse_body(body, {"program", "data", "source", "check", "tolerance", "exports", "units"});
    RunRequest request;
    request.program = &program_of(doc);
    request.data = data_text(doc);
    request.source = source_of(doc);
    request.check = flag(doc, "check", false);
    request.tolerance = tolerance_of(doc);
    request.units = units_of(doc);
    request.clock = clock_;
    bool series = true;
    if (doc.contains("exports") && !doc["exports"].is_null()) {
      request.exports = exports_wanted(doc["exports"], &series);
    }
    std::size_t json_row = export_row("json");
    bool json = request.exports[json_row];
    request.exports[json_row] = json || series;  // the series are the JSON export's

    RunGate::Ticket ticket = take_place(gate_, limits_);
    RunAnswer run = run_once(request, limits_.run);
    // Results in a system the data settle none of: refused, nothing run.
    if (!run.refused.empty()) throw Refused{400, run.refused};

    Json check = Json::array();
    for (const accurate::Row& row : run.rows) check.push_back(row_json(row));
    // The key results as printed, in the units asked for as the JSON
    // export gives them.
    Json results = Json::array();
    const ShownUnits shown(run.recording.units, request.units);
    for (const record::Result& result : run.recording.results) {
      results.push_back({{"name", result.declared->name},
                         {"group", result.set},
                         {"printed", printed_in(result.printed, shown.change(result.declared->unit, result.set))},
                         {"value", shown.single(result.declared->unit, result.set, result.value)},
                         {"unit", shown.unit(result.declared->unit, result.set)}});
    }
    Json out = {{"program", request.program->name},
                {"units", units_json(request.units)},
                {"status", run.status},
                {"report", run.report},
                {"check_table", run.check_table},
                {"stderr", run.err},
                {"warnings", strings(run.warnings)},
                {"notes", strings(run.notes)},
                {"fault", run.fault},
                {"check", check},
                {"results", results},
                {"series", series && run.exports[json_row] ? Json::parse(*run.exports[json_row])["series"] : Json(nullptr)},
                {"exports_note", run.exports_note},
                {"data_file", run.data_file}};
    if (!json) run.exports[json_row].reset();  // asked for the series alone
    add_exports(out, request.program->name, run.exports);
    // A run stopped by a fault is answered whole, as 422: what it printed,
    // the fault's line, and the exports of what it recorded.
    return json_reply(run.status == 0 ? 200 : 422, out);
  });
}

Reply Service::study(std::string_view body) {
  return answer([&] {
    Json doc = parse_body(body, {"program", "data", "source", "vary", "results", "tolerance", "picture", "exports", "units"});
    StudyRequest request;
    request.program = &program_of(doc);
    request.data = data_text(doc);
    request.source = source_of(doc);
    request.picture = flag(doc, "picture", true);
    if (doc.contains("exports") && !doc["exports"].is_null()) request.exports = exports_wanted(doc["exports"], nullptr);
    request.tolerance = tolerance_of(doc);
    request.units = units_of(doc);
    const char* vary_type = "one or two texts ITEM=FROM:TO:STEP or ITEM=V1,V2,...";
    if (!doc.contains("vary")) throw Refused{400, std::string(request.program->name) + ": a study needs \"vary\": " + vary_type};
    Json vary = doc["vary"].is_string() ? Json::array({doc["vary"]}) : doc["vary"];
    if (!vary.is_array() || vary.empty() || vary.size() > 2) throw Refused{400, type_error("vary", vary_type)};
    for (const Json& v : vary) {
      std::string text = v.is_string() ? v.get<std::string>() : "";
      // Plain characters only: a value is a number, an item a name.
      bool plain = !text.empty() && text.size() <= 4096 &&
                   std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c <= '~'; });
      if (!plain) throw Refused{400, type_error("vary", vary_type)};
      request.vary.push_back(text);
    }
    if (doc.contains("results") && !doc["results"].is_null()) {
      if (!doc["results"].is_array()) throw Refused{400, type_error("results", "an array of quantity numbers, from 1")};
      for (const Json& k : doc["results"]) {
        if (!k.is_number_integer() || k.get<long>() < 1 || k.get<long>() > 1000)
          throw Refused{400, type_error("results", "an array of quantity numbers, from 1")};
        // Each once, as --results takes each name once: at most 1000.
        if (std::find(request.results.begin(), request.results.end(), k.get<int>()) != request.results.end())
          throw Refused{400, type_error("results", "an array of quantity numbers, from 1, each once") + ": " +
                                 std::to_string(k.get<int>()) + " is given twice"};
        request.results.push_back(k.get<int>());
      }
    }

    RunGate::Ticket ticket = take_place(gate_, limits_);
    StudyAnswer study = study_once(request, {limits_.study, limits_.study_results, &stopping_});
    if (!study.error.empty()) throw Refused{study.data_error ? 422 : 400, study.error};

    Json quantities = Json::array();
    for (const StudyRun& run : study.first) {
      if (!run.fault.empty()) continue;
      for (const StudyRow& row : run.rows)
        quantities.push_back({{"quantity", row.said().quantity}, {"unit", row.said().unit}, {"group", row.said().group}});
      if (run.rows.empty())
        for (const accurate::Result& result : run.results)
          quantities.push_back({{"quantity", result.name}, {"unit", ""}, {"group", result.group}});
      break;
    }
    Json out = {{"program", request.program->name},
                {"units", units_json(request.units)},
                {"vary", strings(request.vary)},
                {"runs", study.runs},
                {"planned", study.planned},
                {"table", study.table},
                {"picture_note", study.picture_note},
                {"summary", study.summary},
                {"notes", strings(study.notes)},
                {"stopped", study.stopped},
                {"quantities", quantities}};
    add_exports(out, std::string(request.program->name) + "-study", study.exports);
    return json_reply(200, out);
  });
}

}  // namespace serve
