// The API's answers, without the HTTP around them: requests it refuses and
// the message each gets, data split into its records, studies of one item
// and of two, the time budget of a study, and the queue of runs at once.
#include <nlohmann/json.hpp>

#include <future>
#include <tuple>
#include <thread>

#include "serve/serve.h"
#include "tests/support/run.h"

namespace {

using Json = nlohmann::json;

// Each call hands out a new Service, so limits set for one test, or a stop(), do not reach
// another. The clock is passed in rather than taken from the machine, since these tests compare
// whole texts for equality and a reading of the real time in an answer would make them differ.
serve::Service service(serve::Limits limits = {}) { return serve::Service(limits, support::fixed_clock); }

// One row of a table of refusals: what is sent, and the status and message that must come back.
// Two tests run such tables, each with its own loop that turns the api text into a call.
struct Refusal {
  // A text that the loop does not name falls through to its last choice: data() in the first
  // table's test, study() in the units test. A "data" row in the units table would therefore be
  // sent to study().
  const char* api;  // "run", "study" or "data"
  // Kept as raw text rather than as a Json value, so that a row can hold what no Json value could:
  // a request broken off in the middle, or a number such as 1e999 that the parser itself turns
  // down.
  std::string body;
  int status;
  // Compared for equality with the whole message, program or server prefix included, so a change
  // of wording in the server needs the same change here.
  std::string error;
};

// The requests go straight to the Service as texts. Where a row has two faults it also pins which
// is reported first: the data request with the unknown field "x" and 1e309 inside it gets the
// overflow message, because the JSON is parsed before its fields are looked at.
TEST(ServeApi, RefusesWhatItCannotServeWithTheCommandLinesMessage) {
  // The answer to an unknown program lists all the names, so the expected text is put together
  // from the registry and a new program needs no change here. The string may share its name with
  // the namespace: before :: the compiler looks for namespaces, types and templates, not
  // variables.
  std::string programs;  // every program, in the registry's order
  for (const app::Program* program : programs::all_programs)
    programs += (programs.empty() ? "" : ", ") + std::string(program->name);
  // Some numbers in the rows are derived. The broken request has 12 characters, so its end is met
  // at column 13. M=0:100:1 has both ends in it, 101 values, and 1000 times 101 is 101000 runs,
  // past the 100000 allowed. 18446744073709551616 is 2^64, one more than a 64-bit integer holds;
  // the parser reads it as a double without overflow, so it is the check of "results" that refuses
  // it.
  Refusal cases[] = {
      {"run", "{\"program\": ", 400,
       "hydraulics serve: the request is not JSON: parse error at line 1, column 13: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"run", "[1]", 400, "hydraulics serve: the request is not a JSON object"},
      {"run", "{}", 400, "hydraulics serve: the request names no program"},
      {"run", "{\"program\": 5}", 400, "hydraulics serve: the field \"program\" must be a text"},
      {"run", "{\"program\": \"../bin/sh\"}", 404,
       "hydraulics serve: no program \"../bin/sh\"; the programs are " + programs},
      {"run", "{\"program\": \"critbisect\", \"file\": \"/etc/passwd\"}", 400,
       "hydraulics serve: unknown field \"file\" (the fields are program, data, source, check, tolerance, exports, units)"},
      {"run", "{\"program\": \"critbisect\", \"data\": [\"8.\"]}", 400,
       "hydraulics serve: the field \"data\" must be a text (the data file's lines)"},
      {"run", "{\"program\": \"critbisect\", \"check\": \"yes\"}", 400,
       "hydraulics serve: the field \"check\" must be true or false"},
      {"run", "{\"program\": \"critbisect\", \"exports\": [\"pdf\"]}", 400,
       "hydraulics serve: the field \"exports\" must be an array of \"csv\", \"json\", \"picture\", \"html\", and \"series\""},
      {"run", "{\"program\": \"critbisect\", \"source\": \"a\\nb\"}", 400,
       "hydraulics serve: the field \"source\" must be 1 to 80 printable ASCII characters"},
      {"run", "{\"program\": \"critbisect\", \"tolerance\": \"9,81\"}", 400,
       "hydraulics serve: the field \"tolerance\": a percentage is wanted, a number 0 or more (1 for 1 %)"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"tolerance\": -1}", 400,
       "hydraulics serve: the field \"tolerance\": a percentage is wanted, a number 0 or more (1 for 1 %)"},
      {"data", "{\"program\": \"critbisect\", \"check\": true}", 400,
       "hydraulics serve: unknown field \"check\" (the fields are program, data, source)"},
      {"study", "{\"program\": \"critbisect\"}", 400,
       "critbisect: a study needs \"vary\": one or two texts ITEM=FROM:TO:STEP or ITEM=V1,V2,..."},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:0\"}", 400, "critbisect: the study's values: \"Q=1:2:0\": the step must not be 0"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"NOSUCH=1:2:1\"}", 400,
       "critbisect: the study's values: \"NOSUCH=1:2:1\": no data item NOSUCH in the data; the items are Q, B, M, G"},
      {"study", "{\"program\": \"critbisect\", \"vary\": [\"Q=1:2:1\", \"M=0\", \"B=1\"]}", 400,
       "hydraulics serve: the field \"vary\" must be one or two texts ITEM=FROM:TO:STEP or ITEM=V1,V2,..."},
      {"study", "{\"program\": \"critbisect\", \"vary\": [\"Q=1:2:1\", \"Q=3\"]}", 400,
       "critbisect: the study's values: \"Q=3\": a study of two items varies two different items, not Q twice"},
      {"study", "{\"program\": \"critbisect\", \"vary\": [\"Q=1:2:1\", \"NOSUCH=3\"]}", 400,
       "critbisect: the study's values: \"NOSUCH=3\": no data item NOSUCH in the data; the items are Q, B, M, G"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1,\\n2\"}", 400,
       "hydraulics serve: the field \"vary\" must be one or two texts ITEM=FROM:TO:STEP or ITEM=V1,V2,..."},
      {"study", "{\"program\": \"critbisect\", \"vary\": [\"Q=1:1000:1\", \"M=0:100:1\"]}", 400,
       "critbisect: the study's values: \"M=0:100:1\": 1000 values of Q for each of 101 of M: 101000 runs, more than 100000"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"results\": [0]}", 400,
       "hydraulics serve: the field \"results\" must be an array of quantity numbers, from 1"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"results\": [2, 1, 2]}", 400,
       "hydraulics serve: the field \"results\" must be an array of quantity numbers, from 1, each once: 2 is given twice"},
      // A study's exports are the table's formats; the series are a run's.
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"exports\": [\"series\"]}", 400,
       "hydraulics serve: the field \"exports\" must be an array of \"csv\", \"json\", \"picture\", \"html\", none or more"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"exports\": \"csv\"}", 400,
       "hydraulics serve: the field \"exports\" must be an array of \"csv\", \"json\", \"picture\", \"html\", none or more"},
      // Numbers past a double's range, anywhere in the JSON.
      {"run", "{\"program\": \"critbisect\", \"check\": 1e999}", 400,
       "hydraulics serve: the request's JSON cannot be read: number overflow parsing '1e999'"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"results\": [-1E400]}", 400,
       "hydraulics serve: the request's JSON cannot be read: number overflow parsing '-1E400'"},
      {"data", "{\"program\": \"critbisect\", \"x\": [[1e309]]}", 400,
       "hydraulics serve: the request's JSON cannot be read: number overflow parsing '1e309'"},
      {"study", "{\"program\": \"critbisect\", \"vary\": \"Q=1:2:1\", \"results\": [18446744073709551616]}", 400,
       "hydraulics serve: the field \"results\" must be an array of quantity numbers, from 1"},
  };
  // One Service takes all the rows in turn, so a refused request must also leave it able to answer
  // the next.
  serve::Service api = service();
  for (const Refusal& c : cases) {
    // Names the request in a failure's output; without it a mismatch inside the loop would not
    // tell which row it belongs to.
    SCOPED_TRACE(std::string(c.api) + " " + c.body);
    serve::Reply reply = std::string(c.api) == "run" ? api.run(c.body) : std::string(c.api) == "study" ? api.study(c.body) : api.data(c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.type, "application/json");
    Json answer = Json::parse(reply.body);
    // value() gives "" when there is no "error" field, so an answer that wrongly succeeds shows up
    // as a difference of texts instead of an exception.
    EXPECT_EQ(answer.value("error", ""), c.error);
  }
}

// A fault in the data differs from a refused request: the run has begun, so the answer has status
// 422 and carries the program's own exit status, its report as far as it got and its error text.
TEST(ServeApi, ARunStoppedByItsDataIsAnsweredWholeWithItsFault) {
  struct Case {
    // 1E39 fits a double but lies past the largest single-precision number, about 3.4E38. The
    // control character must come back spelled out as \x01, and of 5000 commas only the first
    // empty item is reported.
    std::string data, fault;
  } cases[] = {
      {"1E39,2,1.2,9.8\n", "critbisect: Overflow in in line 1, item 1: \"1E39\" (reading Q)"},
      {"8.,2.,\u0001,9.8\n", "critbisect: Syntax error in in line 1, item 3: \"\\x01\" is not a number (reading M)"},
      {std::string(5000, ','), "critbisect: Syntax error in in line 1, item 1: \"\" is not a number (reading Q)"},
  };
  serve::Service api = service();
  for (const Case& c : cases) {
    // Cuts the 5000 commas down to 40 characters in a failure's output; a shorter text is taken
    // whole.
    SCOPED_TRACE(c.data.substr(0, 40));
    Json body = {{"program", "critbisect"}, {"data", c.data}, {"source", "in"}, {"check", true}};
    serve::Reply reply = api.run(body.dump());
    EXPECT_EQ(reply.status, 422);
    Json answer = Json::parse(reply.body);
    EXPECT_EQ(answer["status"], 1);
    EXPECT_EQ(answer["fault"], c.fault);
    // Only the heading is there, since each of these faults stops the run while it reads its first
    // data line.
    EXPECT_EQ(answer["report"], "CRITICAL DEPTH  COMPUTATION BY BISECTION METHOD\n\n");
    EXPECT_EQ(answer["stderr"], c.fault + "\n");
  }
}

// The same tolerance goes to the API and to the command line, and the two check tables must agree
// to the character. The rows in the JSON are then held against that table.
TEST(ServeApi, TheToleranceSetsTheCheckAsTheCommandLinesDoes) {
  serve::Service api = service();
  // As a number and as the text a field holds; the rows' statuses are the table's.
  for (const char* tolerance : {"1e-9", "\"1e-9\"", "50"}) {
    SCOPED_TRACE(tolerance);
    // The tolerance is pasted in as JSON source, so 1e-9 arrives as a number and "1e-9" with its
    // quotes as a text; both forms must be taken.
    Json answer = Json::parse(api.run(std::string(R"({"program": "wsprofile", "check": true, "tolerance": )") +
                                      tolerance + "}").body);
    // The command line wants the bare digits: a text loses its quotes through the parser, while a
    // number keeps the spelling it has here instead of being printed anew from a double.
    std::string pct = Json::parse(tolerance).is_string() ? Json::parse(tolerance).get<std::string>() : tolerance;
    support::Outcome cli = support::execute("wsprofile", "--check --tolerance " + pct);
    // The command line prints the report first and the check after it. The cut starts at the line
    // end before CHECK, so the API's table must begin with that line end too.
    EXPECT_EQ(answer["check_table"], cli.out.substr(cli.out.find("\nCHECK: ")));
    std::string table = answer["check_table"];
    // A status closes its line in the table, hence the line end in the search. This shows that the
    // status occurs in the table, not that it stands in the row of the same quantity.
    for (const Json& row : answer["check"])
      EXPECT_NE(table.find(row["status"].get<std::string>() + "\n"), std::string::npos) << row["quantity"];
  }
  // At 1e-9 % at least one row must turn COARSE. Without this, a tolerance ignored by both the API
  // and the command line would still pass the comparisons above.
  Json tight = Json::parse(api.run(R"({"program": "wsprofile", "check": true, "tolerance": 1e-9})").body);
  EXPECT_TRUE(std::any_of(tight["check"].begin(), tight["check"].end(),
                          [](const Json& row) { return row["status"] == "COARSE"; }));
  // The study's statuses too.
  Json study = Json::parse(api.study(R"({"program": "critbisect", "vary": "Q=1:3:1", "tolerance": 1e-9})").body);
  EXPECT_EQ(study["table"], support::execute("critbisect", "--vary Q=1:3:1 --tolerance 1e-9").out);
}

// The exports a run and a study answer with are the rows of the export
// table: each under its name, and those the page offers listed as its
// downloads (file, media type), the calculation sheet among them.
TEST(ServeApi, TheExportsAreTheTablesRowsAndThePageOffersThoseTheTableOffers) {
  serve::Service api = service();
  // The run names no exports and is expected to make them all; a study makes only what it is asked
  // for, so the next request lists its four.
  Json run = Json::parse(api.run(R"({"program": "pumpjunction", "check": true})").body);
  Json study = Json::parse(
      api.study(R"({"program": "pumpjunction", "vary": "DQQ=4,8", "exports": ["csv", "json", "picture", "html"]})").body);
  for (const app::ExportFormat& format : app::kExportFormats) {
    SCOPED_TRACE(format.name);
    // The last value says whether the format must be there as a text. A run makes each row of the
    // table; a study makes those with a study function, and the others must be null.
    for (const auto& [answer, base, made] : {std::tuple{&run, "pumpjunction", true},
                                             std::tuple{&study, "pumpjunction-study", format.study != nullptr}}) {
      // Must come before the lookup below: on a Json that is not const, [] adds a missing key as
      // null, and an absent field would then pass for an export not made.
      ASSERT_TRUE(answer->contains(format.name));
      EXPECT_EQ((*answer)[format.name].is_string(), made);
      Json offered = Json::array();
      for (const Json& d : (*answer)["downloads"])
        if (d["export"] == format.name) offered.push_back(d);
      // Not offered by the table, or not made for this answer: either is enough to keep the format
      // out of the downloads. Otherwise exactly one entry is wanted.
      if (!format.offered || !made) {
        EXPECT_EQ(offered.size(), 0u);
        continue;
      }
      ASSERT_EQ(offered.size(), 1u);
      // The name is the base with the format's suffix, so a study's files carry
      // "pumpjunction-study" and do not take the names of the run's.
      EXPECT_EQ(offered[0]["file"], std::string(base) + format.suffix);
      EXPECT_EQ(offered[0]["type"], format.media_type);
    }
  }
  // The sheet holds the report the run answers with, escaped.
  std::string sheet = run["html"].get<std::string>();
  // The expected piece goes through the same escaping function, so the whole report is compared as
  // one block between its tags.
  EXPECT_NE(sheet.find("<pre class=\"report\">" + app::html_text(run["report"].get<std::string>()) + "</pre>"),
            std::string::npos);
  EXPECT_NE(sheet.find("<svg"), std::string::npos);
  // Asked for alone.
  Json alone = Json::parse(api.run(R"({"program": "critbisect", "exports": ["html"]})").body);
  EXPECT_TRUE(alone["html"].is_string());
  // Formats not asked for are null rather than left out, so a reader of the answer finds the same
  // keys whatever was asked.
  EXPECT_TRUE(alone["csv"].is_null() && alone["json"].is_null() && alone["picture"].is_null());
  EXPECT_EQ(alone["downloads"].size(), 1u);
  // A study makes none but its picture unless asked, and none with "picture": false.
  for (const auto& [body, picture] : {std::pair{R"({"program": "critbisect", "vary": "Q=1:3:1"})", true},
                                      std::pair{R"({"program": "critbisect", "vary": "Q=1:3:1", "picture": false})", false},
                                      std::pair{R"({"program": "critbisect", "vary": "Q=1:3:1", "exports": []})", true}}) {
    SCOPED_TRACE(body);
    Json bare = Json::parse(api.study(body).body);
    EXPECT_TRUE(bare["csv"].is_null() && bare["json"].is_null() && bare["html"].is_null());
    EXPECT_EQ(bare["picture"].is_string(), picture);
    // The picture is the only export left in these three studies, so it alone decides whether
    // there is one download or none. An empty "exports" counts like an absent one here.
    EXPECT_EQ(bare["downloads"].size(), picture ? 1u : 0u);
  }
  // With the picture turned off and one format named, that format must be the only one made, and
  // equal to what the command line writes to standard output with --csv -.
  Json csv = Json::parse(api.study(R"({"program": "critbisect", "vary": "Q=1:3:1", "exports": ["csv"], "picture": false})").body);
  EXPECT_EQ(csv["csv"], support::execute("critbisect", "--vary Q=1:3:1 --csv -").out);
  EXPECT_TRUE(csv["json"].is_null() && csv["picture"].is_null());
}

TEST(ServeApi, SplitsDataIntoTheRecordsOfTheLayout) {
  serve::Service api = service();
  Json body = {{"program", "pumpjunction"},
               {"data", "2,9.806,1E-6,20,8.  # two pipes\n100.,-.2,-.03,-.007\n.0,10000.,4.5,.00006\n\"a\",2000.,2.,.00005\n"
                        "1,2,3,4\n7,8\n9,\"x\n"}};
  Json answer = Json::parse(api.data(body.dump()).body);
  const Json& records = answer["records"];
  ASSERT_EQ(records.size(), 5u);  // the first record, the pump curve, pipes 0, 1 and 2
  EXPECT_EQ(records[0]["items"][0]["name"], "N");
  EXPECT_EQ(records[2]["record"], "pipe");
  EXPECT_EQ(records[2]["number"], 0);
  // The text comes without its quotes and the flag beside it records that they were there, so the
  // item can be written back as it was given.
  EXPECT_EQ(records[3]["items"][0]["text"], "a");
  EXPECT_EQ(records[3]["items"][0]["quoted"], true);
  // The third item of the second pipe, which has number 1. Pipes count from 0 here, both in
  // "number" and in the subscript of the name a study uses.
  EXPECT_EQ(records[3]["items"][2]["study"], "D[1]");
  EXPECT_EQ(records[4]["number"], 2);
  // Two items past the last pipe, and a line that cannot be split.
  EXPECT_EQ(answer["left_over"], Json::parse(R"([{"text": "7", "quoted": false}, {"text": "8", "quoted": false}])"));
  EXPECT_EQ(answer["bad_line"], "pumpjunction: data line 7 cannot be split (item 2: text without its closing quote): "
                                "the items before it are read");
  // A data file with a bad line is given back as it was.
  EXPECT_EQ(answer["data_file"], body["data"]);
}

// The unit shown for an item depends on other items of the same data. G between 9.7 and 9.9 means
// metric and between 32.0 and 32.3 feet, so the same 8. is ft^3/s with 32.2 and in consistent
// units with 9.5; a pure ratio keeps its words in either system.
TEST(ServeApi, SaysEachItemsQuantityItsUnitsAndTheUnitItsDataSetSettles) {
  // A set's own system (wsprofile's UNIT), the run's (critbisect's G), none.
  struct Case {
    const char* program;
    std::string data;
    // Both count from 0. Record 1, item 6 of the wsprofile data is the second set's 25., which is
    // ft^3/s although the first set of the same data is metric: each set settles its own units.
    std::size_t record, item;
    const char* unit;
  } cases[] = {
      {"wsprofile", "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n\"US\",600.,2.5,.8,.012,.0002,25.,.907\n", 0, 6, "m^3/s"},
      {"wsprofile", "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n\"US\",600.,2.5,.8,.012,.0002,25.,.907\n", 1, 6, "ft^3/s"},
      {"wsprofile", "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n\"US\",600.,2.5,.8,.012,.0002,25.,.907\n", 1, 3, "horizontal per vertical"},
      {"critbisect", "8.,2.,1.2,32.2\n", 0, 0, "ft^3/s"},
      {"critbisect", "8.,2.,1.2,9.5\n", 0, 0, "consistent units"},
      {"critbisect", "8.,2.,1.2,9.8\n", 0, 2, "horizontal per vertical"},
      // G given with its unit settles the units by it.
      {"critbisect", "8000 L/s,2.,1.2,32.2 ft/s^2\n", 0, 0, "ft^3/s"},
  };
  serve::Service api = service();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.data);
    // The data go through dump() because they hold quotes and line ends, which would break a
    // request pasted together as text.
    Json answer = Json::parse(api.data(Json{{"program", c.program}, {"data", c.data}}.dump()).body);
    EXPECT_EQ(answer["records"][c.record]["items"][c.item]["settled_unit"], c.unit);
  }
  // A number given with its unit as the run reads it, for the page's study
  // of it; the others as written alone.
  Json given = Json::parse(api.data(R"({"program": "critbisect", "data": "8000 L/s,2.,1.2,9.8\n"})").body);
  EXPECT_EQ(given["records"][0]["items"][0]["text"], "8000 L/s");
  // G = 9.8 makes the data metric, where a discharge is in m^3/s, and 8000 L/s are 8 m^3/s.
  EXPECT_EQ(given["records"][0]["items"][0]["read_as"], "8");
  EXPECT_TRUE(given["records"][0]["items"][1]["read_as"].is_null());
  // The item that settles them is marked in the layout, and a program
  // whose data settle its units can show its results in either system.
  Json list = Json::parse(api.programs().body)["programs"];
  // Taken by its place, so critbisect must stay first in the registry; the item numbers below
  // follow the order Q, B, M, G of its layout.
  const Json& critbisect = list[0];
  EXPECT_EQ(critbisect["layout"][0]["items"][3]["settles"], true);
  EXPECT_EQ(critbisect["layout"][0]["items"][0]["settles"], false);
  EXPECT_EQ(critbisect["result_units"], Json::parse(R"(["SI", "US"])"));
  // From the program's built-in data, not from a request: their G is metric, so Q is in m^3/s.
  EXPECT_EQ(critbisect["records"][0]["items"][0]["settled_unit"], "m^3/s");
  // Each item's quantity and the units it may be given in, from the units
  // table; none for a pure number.
  const Json& q = critbisect["layout"][0]["items"][0];
  EXPECT_EQ(q["quantity"], "discharge");
  // Looks for these four and allows more, so a unit added to the table does not break the test.
  for (const char* unit : {"m^3/s", "L/s", "ft^3/s", "gal/min"})
    EXPECT_NE(std::find(q["units"].begin(), q["units"].end(), unit), q["units"].end()) << unit;
  EXPECT_TRUE(critbisect["layout"][0]["items"][2]["quantity"].is_null());
  EXPECT_TRUE(critbisect["layout"][0]["items"][2]["units"].empty());
  // Its units are its own and no data item settles them, so there is no system to offer. A request
  // for SI results from it is refused in the units test.
  for (const Json& program : list)
    if (program["name"] == "newtonroot") {
      EXPECT_TRUE(program["result_units"].empty());
    }
}

// Units asked for change what is shown beside the report, never the report: the check, the key
// results and the exports are converted, while the report must equal a plain run's output.
TEST(ServeApi, ShowsTheResultsInTheUnitsAskedForAsTheCommandLinesUnitsOption) {
  serve::Service api = service();
  // A metric example in US units: the check in feet, the command line's
  // --check --units US table; the key results and the exports alike; the
  // report in the data's own units.
  serve::Reply us = api.run(R"({"program": "critbisect", "check": true, "units": "US"})");
  // Stops here with the answer's text if the run was refused; the fields read below would not be
  // there.
  ASSERT_EQ(us.status, 200) << us.body;
  Json answer = Json::parse(us.body);
  support::Outcome cli = support::execute("critbisect", "--check --units US");
  EXPECT_EQ(answer["units"], "US");
  // The two fields joined without anything between them must give the command line's whole output,
  // so no line end may be lost or doubled where they meet.
  EXPECT_EQ(answer["report"].get<std::string>() + answer["check_table"].get<std::string>(), cli.out);
  EXPECT_EQ(answer["check"][0]["unit"], "ft");
  EXPECT_EQ(answer["results"][0]["unit"], "ft");
  EXPECT_EQ(answer["results"][0]["printed"], answer["check"][0]["printed"]);
  EXPECT_EQ(answer["csv"], support::execute("critbisect", "--units US --csv -").out);
  // The export is the text of a JSON file held inside the JSON answer, so it is parsed a second
  // time.
  EXPECT_EQ(Json::parse(answer["json"].get<std::string>())["units"], "US");
  EXPECT_EQ(answer["report"], support::execute("critbisect", "").out);
  // None asked: the data's own, as today.
  Json plain = Json::parse(api.run(R"({"program": "critbisect", "check": true})").body);
  EXPECT_TRUE(plain["units"].is_null());
  EXPECT_EQ(plain["check"][0]["unit"], "m");
  EXPECT_EQ(plain["results"][0]["printed"], ".9613037");
  // A feet example in SI units, and a study: the command line's table.
  std::string feet = "8.,2.,1.2,32.2\n";
  // G = 32.2 puts the data in feet, so this is the conversion the other way round, with the data
  // given in the request instead of the built-in ones.
  Json si = Json::parse(api.run(Json{{"program", "critbisect"}, {"data", feet}, {"units", "SI"}}.dump()).body);
  EXPECT_EQ(si["units"], "SI");
  EXPECT_EQ(si["results"][0]["unit"], "m");
  serve::Reply study = api.study(R"({"program": "critbisect", "vary": "Q=1:3:1", "units": "US", "picture": false})");
  ASSERT_EQ(study.status, 200) << study.body;
  Json table = Json::parse(study.body);
  EXPECT_EQ(table["units"], "US");
  EXPECT_EQ(table["table"], support::execute("critbisect", "--vary Q=1:3:1 --units US").out);
  EXPECT_EQ(table["quantities"][0]["unit"], "ft");

  // Refused before any run, in the words of the page's control.
  Refusal cases[] = {
      {"run", R"({"program": "critbisect", "units": "metric"})", 400,
       "hydraulics serve: the field \"units\" must be \"SI\" or \"US\" (absent or null: the data's own units)"},
      {"study", R"({"program": "critbisect", "vary": "Q=1:2:1", "units": 1})", 400,
       "hydraulics serve: the field \"units\" must be \"SI\" or \"US\" (absent or null: the data's own units)"},
      {"run", R"({"program": "critbisect", "data": "8.,2.,1.2,9.5\n", "units": "US"})", 400,
       "critbisect: the results in US units: G = 9.5 settles no unit system, and consistent units convert into none "
       "(G settles the units: 9.7 to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units): give G in one of these "
       "ranges, or show the results in the data's units"},
      // A unit the data reader cannot take: the data's error, as a run's.
      {"study", R"({"program": "critbisect", "data": "8 kg,2.,1.2,9.8\n", "vary": "B=1,2"})", 422,
       "critbisect: in data line 1, item 1: Q: \"kg\" is a mass; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min"},
      {"study", R"({"program": "newtonroot", "vary": "X0=1,2", "units": "SI"})", 400,
       "newtonroot: the results in SI units: newtonroot has units of its own, which no data item settles: show the "
       "results in the data's units"},
  };
  // Units that cannot be given for a valid set of data are the request's fault, 400. Data that
  // cannot be read are 422, even in a study, which has no run to answer with and so gives the
  // message under "error".
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.body);
    serve::Reply reply = std::string(c.api) == "run" ? api.run(c.body) : api.study(c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(Json::parse(reply.body).value("error", ""), c.error);
  }
}

TEST(ServeApi, ListsEveryProgramWithItsLayoutAndBuiltInData) {
  // The Service, its reply and the parsed answer are temporaries that end with this statement; the
  // list outlives them because it is a copy, not a reference.
  Json list = Json::parse(service().programs().body)["programs"];
  // The loop pairs entry i with program i, so the sizes must agree before either is indexed.
  ASSERT_EQ(list.size(), std::size(programs::all_programs));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const app::Program& program = *programs::all_programs[i];
    SCOPED_TRACE(program.name);
    EXPECT_EQ(list[i]["name"], program.name);
    EXPECT_EQ(list[i]["data"], app::print_data_text(program));
    EXPECT_EQ(list[i]["layout"].size(), program.method.layout.size());
    // With the next check: the built-in data must fill the layout exactly, with no item over and
    // no line that cannot be split.
    EXPECT_TRUE(list[i]["left_over"].empty());
    EXPECT_TRUE(list[i]["bad_line"].is_null());
  }
  // Taken by its place in the registry, as critbisect is elsewhere. The fourth item has index 3 in
  // the JSON but the subscript 4, since these names count from 1.
  const Json& homologous = list[7];
  EXPECT_EQ(homologous["records"][0]["items"][3]["name"], "H1(4)");
  EXPECT_EQ(homologous["records"][0]["items"][3]["study"], "H1(4)");
}

// The command line is the measure for both kinds of study: its standard output must equal "table",
// and its error output the summary with a line end added.
TEST(ServeApi, AStudyOfOneItemIsTheCommandLinesAndOfTwoATableForEachValueOfTheSecond) {
  serve::Service api = service();
  serve::Reply one = api.study(R"({"program": "critbisect", "vary": "Q=1:100:10", "picture": false})");
  ASSERT_EQ(one.status, 200) << one.body;
  Json study = Json::parse(one.body);
  support::Outcome cli = support::execute("critbisect", "--vary Q=1:100:10");
  EXPECT_EQ(study["table"], cli.out);
  EXPECT_EQ(study["summary"].get<std::string>() + "\n", cli.err);
  EXPECT_EQ(study["quantities"][0]["quantity"], "critical depth YCR");
  // The command line's notes, the results left out among them, in the page's words.
  Json notes = Json::parse(api.study(R"({"program": "wsprofile", "vary": "Q[3]=20,25", "picture": false})").body)["notes"];
  support::Outcome noted = support::execute("wsprofile", "--vary Q[3]=20,25");
  ASSERT_EQ(notes.size(), 1u);
  std::string note = notes[0];
  // The notes go to the error output ahead of the rest, so its first line, line end included, is
  // taken and put into the page's words before the comparison.
  EXPECT_EQ("wsprofile: note: " + note + "\n", serve::page_words(noted.err.substr(0, noted.err.find('\n') + 1)));
  // Option names such as --vary mean nothing on a page, so none may be left in the note.
  EXPECT_EQ(note.find("--"), std::string::npos) << note;

  // Three values of Q for each of two of M: 6 runs. The first item varies within a table and the
  // second heads each one. The exports name no picture, yet one is still expected, as it is made
  // unless refused.
  serve::Reply two = api.study(R"({"program": "critbisect", "vary": ["Q=1:3:1", "M=0,1"], "exports": ["csv", "json"]})");
  ASSERT_EQ(two.status, 200) << two.body;
  Json pair = Json::parse(two.body);
  EXPECT_EQ(pair["runs"], 6);
  // The command line's study of the same two items, table, CSV and JSON.
  const std::string vary = "--vary Q=1:3:1 --vary M=0,1";
  support::Outcome cli_pair = support::execute("critbisect", vary);
  EXPECT_EQ(pair["table"], cli_pair.out);
  EXPECT_EQ(pair["summary"].get<std::string>() + "\n", cli_pair.err);
  EXPECT_EQ(pair["csv"], support::execute("critbisect", vary + " --csv -").out);
  EXPECT_EQ(pair["json"], support::execute("critbisect", vary + " --json -").out);
  std::string table = pair["table"];
  EXPECT_NE(table.find("\nWITH M=0\n           Q "), std::string::npos) << table;
  EXPECT_NE(table.find("\nWITH M=1\n           Q "), std::string::npos) << table;
  std::string csv = pair["csv"];
  // The cut at the line feed leaves the carriage return in place, which shows that the lines end
  // with both.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "M,Q,critical depth YCR (m) printed,critical depth YCR (m) accurate,"
                                           "critical depth YCR (m) error %,critical depth YCR (m) status\r");
  // The heading and the 6 runs, each closed by its own line end.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  Json json = Json::parse(pair["json"].get<std::string>());
  // One entry for each value of M, in the order given, so entry 1 is M=1 with its three runs of Q.
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[1]["with"]["value"], 1.0);
  EXPECT_EQ(json[1]["runs"].size(), 3u);
  ASSERT_TRUE(pair["picture"].is_string());
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(pair["picture"].get<std::string>().rfind("<?xml", 0), 0u);
}

TEST(ServeApi, AStudyPastItsTimeBudgetStopsAfterTheRunsItMade) {
  serve::Limits limits;
  // A budget of nothing still allows the first run: it is looked at after a run, not before. The
  // table therefore goes from 1 to 1, and the answer is a normal study with "stopped" filled in,
  // not an error.
  limits.study = std::chrono::milliseconds(0);
  Json study = Json::parse(service(limits).study(R"({"program": "critbisect", "vary": "Q=1:100:1"})").body);
  EXPECT_EQ(study["runs"], 1);
  EXPECT_EQ(study["planned"], 100);
  EXPECT_EQ(study["stopped"], "the study was stopped after 1 of 100 runs: it passed the 0 s a study may take here "
                              "(the command line runs it all)");
  EXPECT_NE(study["table"].get<std::string>().find("from 1 to 1, 1 runs"), std::string::npos);
}

TEST(ServeApi, AStudyWhoseRunsHoldItsResultsBudgetStopsThereWithItsAnswerBounded) {
  // trapjump's check has 3 rows a run: 10 results are 4 runs; with one
  // result kept, 10 runs; runs stopped by a fault count one each.
  struct Case {
    // Each of these plans 100 runs, so one message serves them all: 1 to 100, 10 times 10, and
    // 1E39 to 1.99E39 by 1E37, which is 99 steps and both ends.
    std::string body;
    int runs;
  } cases[] = {
      {R"({"program": "trapjump", "vary": "Q=1:100:1"})", 4},
      {R"({"program": "trapjump", "vary": "Q=1:100:1", "results": [2]})", 10},
      {R"({"program": "trapjump", "vary": ["Q=1:10:1", "B=1:10:1"]})", 4},
      {R"({"program": "trapjump", "vary": "Q=1E39:1.99E39:1E37"})", 10},  // each an overflow
  };
  serve::Limits limits;
  // The runs are whole: after three of them 9 results are held, which is under 10, so a fourth is
  // made and brings 12. The budget can thus be passed by part of a run.
  limits.study_results = 10;
  serve::Service api = service(limits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    serve::Reply reply = api.study(c.body);
    // A study cut short by its budget is still a success, even where each of its runs ended in a
    // fault.
    ASSERT_EQ(reply.status, 200) << reply.body;
    Json study = Json::parse(reply.body);
    EXPECT_EQ(study["runs"], c.runs);
    EXPECT_EQ(study["stopped"], "the study was stopped after " + std::to_string(c.runs) + " of 100 runs: its runs hold the "
                                "10 results a study may hold here (the command line runs it all)");
  }
  // A server that stops ends a study as its budget does.
  serve::Service stopping = service();
  // Stopped before the request comes, so the answer is an error without any table.
  stopping.stop();
  Json study = Json::parse(stopping.study(R"({"program": "critbisect", "vary": "Q=1:100:1"})").body);
  EXPECT_EQ(study.value("error", ""), "hydraulics serve: the server is stopping");
}

// One thread holds the only place while others ask for it, which leads through the four answers of
// enter(): Granted, TimedOut, Full and Closed.
TEST(ServeApi, TheQueueOfRunsAtOnceIsBoundedInLengthAndWait) {
  using std::chrono::milliseconds;
  // One run at a time and one waiting. Declared before the tickets, so it is destroyed after them.
  serve::RunGate gate(1, 1);
  serve::RunGate::Ticket held;
  ASSERT_EQ(gate.enter(milliseconds(0), held), serve::RunGate::Entry::Granted);
  {
    serve::RunGate::Ticket none;
    // The place is taken but the queue is empty, so this caller may wait; its wait is zero and it
    // times out at once. Its place in the queue must be free again afterwards, or the next one
    // would find it full.
    EXPECT_EQ(gate.enter(milliseconds(0), none), serve::RunGate::Entry::TimedOut);
  }
  // One waits for the place; a third then finds the queue full.
  auto second = std::async(std::launch::async, [&] {
    serve::RunGate::Ticket ticket;
    return gate.enter(milliseconds(60'000), ticket);
  });
  // Every millisecond, for ten seconds at most, until the second waits.
  for (int tries = 0; tries < 10'000 && gate.waiting() == 0; ++tries) std::this_thread::sleep_for(milliseconds(1));
  ASSERT_EQ(gate.waiting(), 1);
  serve::RunGate::Ticket third;
  // The same zero wait as before now gives Full, not TimedOut: the length of the queue is looked
  // at before any waiting.
  EXPECT_EQ(gate.enter(milliseconds(0), third), serve::RunGate::Entry::Full);
  held.release();
  // The ticket is local to the other thread's function, so the place is given back by the time
  // get() returns, and the next enter() can have it without waiting.
  EXPECT_EQ(second.get(), serve::RunGate::Entry::Granted);
  // Closed (the server stops): those waiting and those who come are turned away at once.
  ASSERT_EQ(gate.enter(milliseconds(0), held), serve::RunGate::Entry::Granted);
  auto waiting = std::async(std::launch::async, [&] {
    serve::RunGate::Ticket ticket;
    return gate.enter(milliseconds(60'000), ticket);
  });
  for (int tries = 0; tries < 10'000 && gate.waiting() == 0; ++tries) std::this_thread::sleep_for(milliseconds(1));
  // The place is still held here, so the one waiting can be woken only by the closing.
  gate.close();
  EXPECT_EQ(waiting.get(), serve::RunGate::Entry::Closed);
  serve::RunGate::Ticket late;
  // Closed comes before the other answers: the place is taken and the wait is zero, which on an
  // open gate would be TimedOut.
  EXPECT_EQ(gate.enter(milliseconds(0), late), serve::RunGate::Entry::Closed);
}

}  // namespace
