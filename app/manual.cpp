// The man page and the bash completion of hydraulics, from the tables.
#include "app/manual.h"

#include <sstream>

#include "app/study.h"
#include "console/quantities.h"

namespace app {

using namespace console;

namespace {

// A text as roff prints it: a backslash written \e, every '-' a minus (the
// options must copy as typed), and a line that would begin with '.' or '\''
// (a request) begun with \&.
std::string roff(std::string_view text) {
  // Escapes are added to a separate text while the original is read, so a backslash put in here is
  // not escaped again.
  std::string out;
  // The text is taken to start an output line, even where man_page sets it in the middle of one.
  // The \& prints nothing, so the extra one does no harm there: ".0" becomes "\&.0".
  bool line_start = true;
  // Bound: the text's characters.
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    // Newlines pass through and arm the test again, so in a text of many lines, such as a data
    // layout, each line is guarded and not just the first.
    line_start = c == '\n';
  }
  return out;
}

// An option as the man page tags it: "\fB\-h\fR, \fB\-\-help\fR", its
// argument in italics.
std::string option_tag(const Option& option) {
  std::string tag;
  // The font changes are joined on after roff has run. Passed through it, "\fB" would become
  // "\efB" and print as letters instead of switching to bold.
  if (option.short_name != nullptr) tag += "\\fB" + roff(option.short_name) + "\\fR, ";
  tag += "\\fB" + roff(option.name) + "\\fR";
  if (option.argument != nullptr) tag += " \\fI" + roff(option.argument) + "\\fR";
  return tag;
}

// The .TP request takes the next line as the tag and what follows as its indented text, so tag and
// help must stay on separate lines. The final period is added here, which means a help text in the
// table is written without one.
void option_list(std::ostream& out, std::span<const Option> options) {
  // Bound: the table's rows.
  for (const Option& option : options) out << ".TP\n" << option_tag(option) << "\n" << roff(option.help) << ".\n";
}

// A word as the command line must hold it: every character but letters,
// digits and _ = . , : + - / escaped with a backslash, so that "H1(4)=" is
// offered as H1\(4\)= and reaches the program as H1(4)=.
std::string shell_word(std::string_view word) {
  std::string out;
  // Bound: the word's characters.
  for (char c : word) {
    // The ranges are spelled out instead of asking isalnum, whose answer depends on the locale and
    // which is undefined for a negative char. A byte outside ASCII is not plain and gets a
    // backslash.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("_=.,:+-/").find(c) != std::string_view::npos;
    if (!plain) out += '\\';
    out += c;
  }
  return out;
}

// A word of the script kept as it is, backslashes and all: in single
// quotes.
std::string quoted_word(std::string_view word) {
  // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
  // escaped quote and opens it again: a'b becomes 'a'\''b'.
  std::string out = "'";
  // Bound: the word's characters.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `word` after the words of `words`, `separator` between them.
void add_word(std::string& words, std::string_view word, char separator = ' ') {
  // The separator goes in only between words. With '|' this matters: a leading one would break the
  // case pattern that bash_completion builds from the program names.
  if (!words.empty()) words += separator;
  words += word;
}

// The options of a table whose argument is of one kind (complete), or of
// any kind (takes), or every name (all), as words of the script.
std::string option_words(std::span<const Option> options, bool all, bool takes, Completion complete) {
  std::string words;
  // Bound: the table's rows.
  for (const Option& option : options) {
    // The tests go from widest to narrowest: all takes every row, takes every row with an
    // argument, and otherwise complete() must match. The kind passed is ignored in the first two
    // cases, which is why callers give Completion::Nothing there as a filler.
    bool wanted = all || (option.argument != nullptr && (takes || option.complete() == complete));
    if (!wanted) continue;
    add_word(words, shell_word(option.name));
    // Short names are listed only among the words to offer. The lists of options that take a file,
    // an item or another argument hold long names alone.
    if (all && option.short_name != nullptr) add_word(words, shell_word(option.short_name));
  }
  return words;
}

// The export options as the description names them: "\fB\-\-csv\fR, ...".
std::string export_tags() {
  std::string tags;
  // Bound: the table's rows.
  for (const ExportFormat& format : kExportFormats) {
    if (!tags.empty()) tags += ", ";
    tags += "\\fB" + roff(format.option) + "\\fR";
  }
  return tags;
}

}  // namespace

std::vector<std::string> study_names(const Program& program) {
  // Walks the built-in data and the layout in step, one place of the layout for each item, so the
  // names come out in reading order with subscripts filled in.
  std::vector<std::string> names;
  LayoutCursor cursor(program.method.layout);
  // Bound: the built-in data's lines and items, to the layout's last item.
  for (std::string_view line : program.method.data) {
    for (const SplitItem& item : split_data_line(line, "DATA")) {
      // The order is next, name, advance: the cursor gives the place of the coming item and is
      // then told that item's text. Advancing first would name each item by the place after its
      // own.
      std::optional<ItemPlace> place = cursor.next();
      // Data past the end of the layout has no place and so no name; the names found so far are
      // the full answer. Data that stops early just ends the loops, which gives fewer names.
      if (!place) return names;
      names.push_back(study_name(*place));
      cursor.advance(item.text);
    }
  }
  return names;
}

// Writes the sections in page order into one stream. The fixed text is already in roff, with \-
// for each minus to be copied, while descriptive text from the tables goes through roff() on its
// way in. Escaping the fixed text as well would print its font changes as letters.
std::string man_page(const Manual& manual) {
  std::ostringstream out;
  // The first two lines are roff comments, seen only by someone who opens the made file. The title
  // line carries suite_version(), so the page changes with each new version even if no table does.
  out << ".\\\" The man page of hydraulics, made by hydraulics-manual from the option tables\n"
      << ".\\\" and the programs' registrations: edit those, not this file.\n"
      << ".TH HYDRAULICS 1 \"\" \"hydraulics " << suite_version() << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "hydraulics \\- worked examples of hydraulics and fluid mechanics, one console program each\n"
      << ".SH SYNOPSIS\n"
      << ".B hydraulics\n.I NAME\n.RI [ OPTION ...]\n.br\n";
  // Bound: the commands.
  for (const Subcommand& command : manual.commands) {
    out << ".B hydraulics " << command.name << "\n";
    // An empty arguments text, not a null one, marks a command without arguments, so the pointer
    // must be valid. The double quotes keep a text of several words as one argument of .I.
    if (*command.arguments != '\0') out << ".I \"" << roff(command.arguments) << "\"\n";
    // Without the break roff would fill the lines and run all the commands together in one
    // paragraph.
    out << ".br\n";
  }
  out << ".B hydraulics\n.BR \\-\\-help \" | \" \\-h \" | \" \\-\\-version\n"
      << ".SH DESCRIPTION\n"
      << "Each program is an exact port of one worked example of hydraulics or of a numerical method of that "
         "field, and prints its report as the original did, digit for digit.\n"
      << "With no option, \\fBhydraulics\\fR \\fINAME\\fR runs the worked example on its built-in data; "
         "the options below run it on data of the user's own (\\fB\\-\\-data\\fR), set its key results beside "
         "accurate answers (\\fB\\-\\-check\\fR), export what it computed ("
      << export_tags() << ") or study how its results change with one data item or two (\\fB\\-\\-vary\\fR, "
         "given once or twice).\n"
      << ".PP\n"
      << "Options follow the GNU conventions: \\fB\\-\\-opt\\fR \\fIVALUE\\fR or \\fB\\-\\-opt\\fR=\\fIVALUE\\fR; "
         "\\fB\\-\\-\\fR ends the options; \\fB\\-\\-help\\fR (\\fB\\-h\\fR) and \\fB\\-\\-version\\fR anywhere "
         "before it print their text and do nothing else; a flag given twice is the flag, and an option with an "
         "argument given twice is an error, but for \\fB\\-\\-vary\\fR, which a study of two items gives twice.\n"
         "An argument that begins with \\- is never taken for the option before it: a file named "
         "\\fI\\-x.dat\\fR is written \\fI./\\-x.dat\\fR or \\fB\\-\\-data\\fR=\\fI\\-x.dat\\fR.\n"
      << ".SH COMMANDS\n";
  // Bound: the commands.
  for (const Subcommand& command : manual.commands) {
    // The tag has to be one line, so the arguments are joined to the command's name before the
    // newline that starts the help.
    out << ".TP\n\\fB" << command.name << "\\fR";
    if (*command.arguments != '\0') out << " \\fI" << roff(command.arguments) << "\\fR";
    out << "\n" << roff(command.help) << ".\n";
  }
  out << ".SH OPTIONS\n"
      << "The options of every program, \\fBhydraulics\\fR \\fINAME\\fR [\\fIOPTION\\fR...]:\n";
  option_list(out, manual.program_options);
  out << ".PP\n"
      << "The options of \\fBhydraulics\\fR itself, before any program or command:\n";
  option_list(out, manual.command_options);
  out << ".SH EXPORTS\n"
      << "Each export is written whole or not at all: its file is replaced only once every export asked for "
         "is written; \\- writes one of them to standard output in place of the report. An export that names "
         "the data file (by any name or link), or a file in a folder that takes no new file beside it, is "
         "refused before the run. A signal that ends a run removes the files it had begun.\n";
  // Bound: the table's rows.
  for (const ExportFormat& format : kExportFormats) {
    // Where of_study is null the export has no form for a study, and study_refusal is read
    // instead; such a row must have that text set. The sentence then goes on to name the options a
    // study does write. Both branches leave off the period, which is added after them.
    out << ".TP\n\\fB" << roff(format.option) << "\\fR \\fIFILE\\fR (" << roff(format.media_type) << ")\n"
        << "Of a run: " << roff(format.of_run) << ".\n"
        << (format.of_study != nullptr ? "Of a study: " + roff(format.of_study)
                                       : "A study has none: " + roff(format.study_refusal) + "; a study writes " +
                                             roff(study_options_text()))
        << ".\n";
  }
  out << ".SH SERVER OPTIONS\n"
      << "The options of \\fBhydraulics serve\\fR [\\fIOPTION\\fR...], which serves on 127.0.0.1 a page "
         "on which each program's data items are labelled fields: run, check, study, and the exports as "
         "downloads. A build without cpp-httplib has no server: \\fBhydraulics serve\\fR then says so, "
         "with status 2.\n";
  option_list(out, manual.serve_options);
  out << ".SH PROGRAMS\n"
      << "In the order of their notes; each one's data items in reading order, grouped into records, "
         "with their meaning and unit.\n";
  // Bound: the programs.
  for (const Program* program : manual.programs) {
    out << ".SS " << program->name << "\n" << roff(program->summary) << ".\n";
    // A null check or plot means that the program lacks the feature, so the sentence is left out
    // instead of saying no.
    if (program->check != nullptr) out << "Its key results are checked by \\fB\\-\\-check\\fR.\n";
    if (program->plot != nullptr) out << "It draws a picture (\\fB\\-\\-plot\\fR).\n";
    if (program->method.layout.empty()) {
      out << "It reads no data.\n";
    } else {
      // No-fill mode keeps the columns and line ends of the layout as they are. The joined text
      // has to end in a newline, because .fi is obeyed only at the start of a line and would
      // otherwise be printed as text.
      out << ".PP\n.nf\n" << roff(layout_text(program->method.layout) + units_help(program->method.layout)) << ".fi\n";
    }
  }
  // The name of the gnuplot variable, its largest value and its default are taken from constants,
  // so this part of the page follows them. The lower limit of 1 is written out in the text and has
  // to be kept in step by hand.
  out << ".SH DATA FILES\n"
      << "A data file holds the items in the same syntax as the built-in data: items separated by commas, "
         "texts in double quotes, numbers such as 20!, 1E\\-6, .0; a \\fB#\\fR outside quotes that starts a line "
         "or follows a blank begins a comment. "
         "A number may carry its unit, in the syntax of the UDUNITS\\-2 units library (900 L/s, 300mm, 1.2 ft, "
         "1e\\-6 m^2/s; gal is the US gallon): it is converted, before the run, to the item's unit in the system "
         "the data settle, and a unit that cannot be taken (not a unit, not of the item's kind, or on an item "
         "that takes none) is a data error, status 1, with nothing run.\n"
         "\\fBhydraulics\\fR \\fINAME\\fR \\fB\\-\\-print\\-data\\fR writes the built-in data as such a file, "
         "one line per record under a comment naming its items; with \\fB\\-\\-data\\fR \\fIFILE\\fR it writes "
         "FILE's items laid out and labelled the same way, a number given with its unit written converted and, in a "
         "comment at the end of its line, as it was written.\n"
      << ".SH EXIT STATUS\n"
      << "0 a normal end; 1 a run-time fault (out of data, a syntax error in the data, division by zero, "
         "overflow, an illegal function call, a subscript out of range), or output that could not be written; "
         "2 a usage error (one line on standard error naming the argument and what was wanted), or an export "
         "or picture that could not be written after a normal end.\n"
      << ".SH ENVIRONMENT\n"
      << ".TP\n\\fBPATH\\fR\n"
      << "Where \\fBgnuplot\\fR is found for \\fB\\-\\-plot\\fR and the server's pictures.\n"
      << ".TP\n\\fB" << roff(kGnuplotSecondsVariable) << "\\fR\n"
      << "The seconds gnuplot is given for a picture, 1 to " << kGnuplotSecondsMost << " (default "
      << kGnuplotSeconds << "): one still running then is killed, with whatever it started, and the "
                            "picture fails.\n"
      << ".SH EXAMPLES\n"
      << ".nf\n"
      << "hydraulics critbisect\n"
      << "hydraulics critbisect \\-\\-print\\-data > rect.dat\n"
      << "hydraulics critbisect \\-\\-data rect.dat \\-\\-check\n"
      << "hydraulics critbisect \\-\\-data=rect.dat \\-\\-vary Q=10:100:10 \\-\\-plot study.svg\n"
      << "hydraulics wsprofile \\-\\-plot profile.svg\n"
      << "hydraulics serve\n"
      << ".fi\n"
      << ".SH FILES\n"
      << "The notes of every program (what it computes, its data items, the quirks kept on purpose), the "
         "accuracy of each one's results and the pictures of their built-in runs are installed under "
         "share/doc/hydraulics beside the bin folder that holds \\fBhydraulics\\fR.\n"
      << ".SH SEE ALSO\n"
      << ".BR gnuplot (1)\n";
  return out.str();
}

// Builds first the word lists that depend on the tables and programs, then sets them into a fixed
// script. The script knows nothing of the program at run time: a new option, program or data item
// is completed only after the script has been made again.
std::string bash_completion(const Manual& manual) {
  // Commands come first, then programs. The list is used twice in the script: for the first word
  // after hydraulics and for the word after help.
  std::string names;
  // Bound: the commands.
  for (const Subcommand& command : manual.commands) add_word(names, shell_word(command.name));
  // Bound: the programs.
  for (const Program* program : manual.programs) add_word(names, shell_word(program->name));
  // Joined with '|' the names form one case pattern, such as a|b), so all programs share one arm
  // for their options. Only their data items differ, and an inner case picks those.
  std::string programs;
  // Bound: the programs.
  for (const Program* program : manual.programs) add_word(programs, shell_word(program->name), '|');
  // Holds one arm of that inner case for each program. A program without data gets items=(), which
  // leaves --vary with nothing to offer.
  std::string items;
  // Bound: the programs.
  for (const Program* program : manual.programs) {
    // Two layers of escaping are needed here: H1(4)= becomes H1\(4\)= and then 'H1\(4\)='. The
    // script's shell takes off the quotes when it fills the array and leaves the backslashes,
    // which the command line needs. Option names are set in without quotes.
    std::string words;
    // Bound: the program's items.
    for (const std::string& name : study_names(*program)) add_word(words, quoted_word(shell_word(name + "=")));
    items += "        ";
    items += shell_word(program->name);
    items += ") items=(";
    items += words;
    items += ") ;;\n";
  }
  // The script must find the option in three shapes of the same input. Whole, --vary=Q gives
  // option --vary, prefix --vary= and cur Q. Split at the '=', the words are --vary, = and Q, so
  // the option is two words back and the prefix stays empty. With the cursor still on the '=', the
  // prefix is = and cur is empty. The prefix is put back before each offer, because bash replaces
  // the whole word.
  std::ostringstream out;
  // The tests at the end of the script depend on their order. The values list holds every long
  // option with an argument, those for files and items too, so it comes last and only stops option
  // names being offered where some other value is due. A flag followed by '=' is offered nothing
  // either. After an item no blank is added, so that the range can be typed straight after Q=.
  out << "# bash completion of hydraulics, made by hydraulics-manual from the option\n"
      << "# tables and the programs' registrations: edit those, not this file.\n"
      << "\n"
      << "# The words of $@ that begin with $cur, each after $prefix; a backslash\n"
      << "# in either is not compared: H1\\( and H1( both begin H1\\(4\\)=.\n"
      << "_hydraulics_offer() {\n"
      << "  local word\n"
      << "  for word in \"$@\"; do\n"
      << "    [[ ${word//\\\\/} == \"${cur//\\\\/}\"* ]] && COMPREPLY+=(\"$prefix$word\")\n"
      << "  done\n"
      << "}\n"
      << "\n"
      << "_hydraulics() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} option= prefix=\n"
      << "  COMPREPLY=()\n"
      << "  if (( COMP_CWORD == 1 )); then\n"
      << "    _hydraulics_offer " << names << " " << option_words(manual.command_options, true, false, Completion::Nothing)
      << "\n"
      << "    return\n"
      << "  fi\n"
      << "  if [[ ${COMP_WORDS[1]} == help ]]; then\n"
      << "    (( COMP_CWORD == 2 )) && _hydraulics_offer " << names << "\n"
      << "    return\n"
      << "  fi\n"
      << "  # The option whose argument this is: --opt=ARG as one word, or split at\n"
      << "  # the '=' (COMP_WORDBREAKS), or --opt ARG.\n"
      << "  if [[ $cur == --*=* ]]; then\n"
      << "    option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}\n"
      << "  elif [[ $cur == = && $prev == --* ]]; then\n"
      << "    option=$prev prefix== cur=\n"
      << "  elif [[ $prev == = ]] && (( COMP_CWORD > 2 )); then\n"
      << "    option=${COMP_WORDS[COMP_CWORD-2]}\n"
      << "  else\n"
      << "    option=$prev\n"
      << "  fi\n"
      << "  local options files values items=()\n"
      << "  case ${COMP_WORDS[1]} in\n"
      << "    serve)\n"
      << "      options=(" << option_words(manual.serve_options, true, false, Completion::Nothing) << ")\n"
      << "      files=(" << option_words(manual.serve_options, false, false, Completion::Files) << ")\n"
      << "      values=(" << option_words(manual.serve_options, false, true, Completion::Nothing) << ") ;;\n"
      << "    " << programs << ")\n"
      << "      options=(" << option_words(manual.program_options, true, false, Completion::Nothing) << ")\n"
      << "      files=(" << option_words(manual.program_options, false, false, Completion::Files) << ")\n"
      << "      values=(" << option_words(manual.program_options, false, true, Completion::Nothing) << ")\n"
      << "      case ${COMP_WORDS[1]} in\n"
      << items << "      esac ;;\n"
      << "    *) return ;;\n"
      << "  esac\n"
      << "  local vary=(" << option_words(manual.program_options, false, false, Completion::Items) << ")\n"
      << "  if [[ \" ${files[*]} \" == *\" $option \"* ]]; then\n"
      << "    local file\n"
      << "    while IFS= read -r file; do COMPREPLY+=(\"$prefix$file\"); done < <(compgen -f -- \"$cur\")\n"
      << "    [[ -z $prefix ]] && compopt -o filenames 2>/dev/null\n"
      << "  elif [[ \" ${vary[*]} \" == *\" $option \"* ]]; then\n"
      << "    _hydraulics_offer \"${items[@]}\"\n"
      << "    compopt -o nospace 2>/dev/null\n"
      << "  elif [[ \" ${values[*]} \" != *\" $option \"* && -z $prefix && $prev != = ]]; then\n"
      << "    _hydraulics_offer \"${options[@]}\"\n"
      << "  fi\n"
      << "}\n"
      << "complete -F _hydraulics hydraulics\n";
  return out.str();
}

}  // namespace app
