// tessary._core: the compiled half of the Python package.
//
// A thin layer over the C++ API: the check and load calls with the GIL
// released while they run, the check result and the document model as
// read-only objects, the output writers, and the program itself for
// `python -m tessary`.  Everything Pythonic (keyword arguments, exceptions,
// enums, the jobs of check_many) lives in the pure-Python package above.
//
// The document model stays in C++: a `Document` owns the loaded records and
// every object reached from it is a view into them that keeps it alive.
// Matrix entries cross as a read-only numpy view of the document's own
// vector; the full symmetric values are filled straight into a new numpy
// array, the one copy a matrix is made to.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/extended/program.hpp"
#include "report/report_files.hpp"
#include "tessary/model.hpp"
#include "tessary/output.hpp"
#include "tessary/report.hpp"
#include "tessary/tessary.hpp"

namespace py = pybind11;
using namespace tessary;

namespace {

// The version modes, numbered as tessary.VersionMode numbers them: in the
// order of the C++ enum.
check_options make_options(int verbosity, bool sorted, int version, const std::string& forced,
                           bool deep, std::optional<std::string> name,
                           const std::string& directory) {
  if (version < static_cast<int>(version_mode::default_rules) ||
      version > static_cast<int>(version_mode::force))
    throw py::value_error("unknown version mode " + std::to_string(version));
  check_options options;
  options.verbosity = verbosity;
  options.sorted = sorted;
  options.version = static_cast<version_mode>(version);
  if (options.version == version_mode::force) options.forced_version_text = forced;
  options.deep = deep;
  options.input_file_name = std::move(name);
  options.model_directory = directory;
  return options;
}

// What the writers write for one result, as one text.
std::string write_form(output_format format, const check_result& result, const std::string& path,
                       bool from_stdin, int verbosity, bool quiet, bool strict) {
  std::vector<checked_input> inputs{checked_input{path, from_stdin, result}};
  report_options options;
  options.verbosity = verbosity;
  options.quiet = quiet;
  options.strict = strict;
  std::ostringstream text;
  // One stream for both: the text lands in the order a terminal shows it.
  write_report(format, inputs, options, text, text);
  return text.str();
}

// A section's matrices for one keyword as (frequency or None, n x n array)
// pairs, made once per section object and kept in its __dict__.
py::list dense_pairs(py::object self, const char* key,
                     const std::vector<model::matrix> model::section::*chain) {
  py::dict cache = self.attr("__dict__");
  if (cache.contains(key)) return cache[key];
  const model::section& s = self.cast<const model::section&>();
  py::list pairs;
  for (const model::matrix& m : s.*chain) {
    const auto n = static_cast<py::ssize_t>(m.dimension());
    py::array_t<double> values({n, n});
    double* data = values.mutable_data();
    {
      py::gil_scoped_release unlocked;
      m.fill_dense({data, static_cast<std::size_t>(n * n)});
    }
    py::object frequency = m.frequency ? py::object(py::float_(*m.frequency)) : py::none();
    pairs.append(py::make_tuple(frequency, std::move(values)));
  }
  cache[key] = pairs;
  return pairs;
}

py::array read_only(py::array array) {
  array.attr("flags").attr("writeable") = false;
  return array;
}

void bind_results(py::module_& m) {
  py::class_<source_span>(m, "Span", "A stretch of the input: 1-based, inclusive lines and columns "
                                     "(columns count bytes); all zeros where no place is named.")
      .def(py::init<int64_t, int64_t, int64_t, int64_t>(), py::arg("first_line"),
           py::arg("first_column"), py::arg("last_line"), py::arg("last_column"))
      .def_readonly("first_line", &source_span::first_line)
      .def_readonly("first_column", &source_span::first_column)
      .def_readonly("last_line", &source_span::last_line)
      .def_readonly("last_column", &source_span::last_column)
      .def("__eq__", [](const source_span& a, const source_span& b) { return a == b; })
      .def("__hash__",
           [](const source_span& s) {
             return py::hash(py::make_tuple(s.first_line, s.first_column, s.last_line,
                                            s.last_column));
           })
      .def("__repr__", [](const source_span& s) {
        return "Span(" + std::to_string(s.first_line) + ", " + std::to_string(s.first_column) +
               ", " + std::to_string(s.last_line) + ", " + std::to_string(s.last_column) + ")";
      });

  py::class_<check_diagnostic>(m, "RawDiagnostic")
      .def_property_readonly("severity",
                             [](const check_diagnostic& d) { return static_cast<int>(d.severity); })
      .def_readonly("span", &check_diagnostic::span)
      .def_readonly("code", &check_diagnostic::code)
      .def_property_readonly("message", [](const check_diagnostic& d) {
        // Messages quote the input's bytes, which need not be UTF-8.
        PyObject* text = PyUnicode_DecodeUTF8(d.text.data(), static_cast<py::ssize_t>(d.text.size()),
                                              "surrogateescape");
        if (!text) throw py::error_already_set();
        return py::reinterpret_steal<py::str>(text);
      });

  py::class_<check_result>(m, "RawResult")
      .def_readonly("errors", &check_result::errors)
      .def_readonly("warnings", &check_result::warnings)
      .def_readonly("infos", &check_result::infos)
      .def_readonly("debugs", &check_result::debugs)
      .def_readonly("exit_status", &check_result::exit_status)
      .def_readonly("fatal_message", &check_result::fatal_message)
      .def_readonly("input_read", &check_result::input_read)
      .def_readonly("diagnostics", &check_result::diagnostics)
      .def(
          "write",
          [](const check_result& r, const std::string& format, const std::string& path,
             bool from_stdin, int verbosity, bool quiet, bool strict) {
            const std::optional<output_format> chosen = output_format_named(format);
            if (!chosen) throw py::value_error("unknown output format '" + format + "'");
            return py::bytes(write_form(*chosen, r, path, from_stdin, verbosity, quiet, strict));
          },
          py::arg("format"), py::arg("path"), py::arg("from_stdin"), py::arg("verbosity"),
          py::arg("quiet") = false, py::arg("strict") = false);
}

void bind_model(py::module_& m) {
  using namespace tessary::model;
  py::enum_<length_kind>(m, "LengthKind").value("LEN", length_kind::len).value("MULT", length_kind::mult);
  py::enum_<tree_element_kind>(m, "TreeElementKind")
      .value("PIN_MAP", tree_element_kind::pin_map)
      .value("SECTION", tree_element_kind::section)
      .value("FORK", tree_element_kind::fork);
  py::enum_<nodal_element_kind>(m, "NodalElementKind")
      .value("NODE_MAP", nodal_element_kind::node_map)
      .value("SECTION", nodal_element_kind::section);
  py::enum_<representation>(m, "Representation")
      .value("SPARSE", representation::sparse)
      .value("DIAGONAL", representation::diagonal)
      .value("BANDED", representation::banded)
      .value("FULL", representation::full);

  py::class_<header>(m, "Header", "The [Begin Header] block's fields, None where not given.")
      .def_readonly("span", &header::span)
      .def_readonly("icm_ver", &header::icm_ver)
      .def_readonly("file_name", &header::file_name)
      .def_readonly("file_rev", &header::file_rev)
      .def_readonly("date", &header::date)
      .def_readonly("source", &header::source)
      .def_readonly("notes", &header::notes)
      .def_readonly("disclaimer", &header::disclaimer)
      .def_readonly("copyright", &header::copyright)
      .def_readonly("support", &header::support)
      .def_readonly("redistribution", &header::redistribution)
      .def_readonly("redistribution_text", &header::redistribution_text);

  py::class_<tree_element>(m, "TreeElement",
                           "One element of a tree path: a pin map, a section with its Len or "
                           "Mult, or a Fork holding its own path in members.")
      .def_readonly("kind", &tree_element::kind)
      .def_readonly("span", &tree_element::span)
      .def_readonly("name", &tree_element::name)
      .def_readonly("side", &tree_element::side)
      .def_readonly("length", &tree_element::length)
      .def_readonly("value", &tree_element::value)
      .def_readonly("target", &tree_element::target)
      .def_readonly("members", &tree_element::members);

  py::class_<nodal_element>(m, "NodalElement", "One element of a nodal path.")
      .def_readonly("kind", &nodal_element::kind)
      .def_readonly("span", &nodal_element::span)
      .def_readonly("name", &nodal_element::name)
      .def_readonly("side", &nodal_element::side)
      .def_readonly("length", &nodal_element::length)
      .def_readonly("value", &nodal_element::value)
      .def_readonly("nodes", &nodal_element::nodes)
      .def_readonly("target", &nodal_element::target);

  py::class_<map_reference>(m, "MapReference", "A pin map or node map that a model's path names.")
      .def_readonly("span", &map_reference::span)
      .def_readonly("name", &map_reference::name)
      .def_readonly("side", &map_reference::side)
      .def_readonly("target", &map_reference::target);

  py::class_<swath_parameters>(m, "SwathParameters")
      .def_readonly("left_edge", &swath_parameters::left_edge)
      .def_readonly("right_edge", &swath_parameters::right_edge)
      .def_readonly("top_edge", &swath_parameters::top_edge)
      .def_readonly("bottom_edge", &swath_parameters::bottom_edge);

  py::class_<swath_pin>(m, "SwathPin")
      .def_readonly("span", &swath_pin::span)
      .def_readonly("pin", &swath_pin::pin)
      .def_readonly("row", &swath_pin::row)
      .def_readonly("column", &swath_pin::column);

  py::class_<model_entry>(m, "Model", "One model of the family; an undefined one (listed, never "
                                      "defined) has only its list fields.")
      .def_readonly("span", &model_entry::span)
      .def_readonly("list_span", &model_entry::list_span)
      .def_readonly("defined", &model_entry::defined)
      .def_readonly("name", &model_entry::name)
      .def_readonly("mating", &model_entry::mating)
      .def_readonly("slew", &model_entry::slew)
      .def_readonly("image", &model_entry::image)
      .def_readonly("model_type", &model_entry::model_type)
      .def_readonly("sgr", &model_entry::sgr)
      .def_readonly("ref_impedance", &model_entry::ref_impedance)
      .def_readonly("description", &model_entry::description)
      .def_readonly("pin_maps", &model_entry::pin_maps)
      .def_readonly("node_maps", &model_entry::node_maps)
      .def_readonly("tree_path", &model_entry::tree_path)
      .def_readonly("nodal_path", &model_entry::nodal_path)
      .def_readonly("swath", &model_entry::swath)
      .def_readonly("swath_pins", &model_entry::swath_pins);

  py::class_<pin_entry>(m, "PinEntry")
      .def_readonly("span", &pin_entry::span)
      .def_readonly("column1", &pin_entry::column1)
      .def_readonly("column2", &pin_entry::column2);
  py::class_<pin_map>(m, "PinMap")
      .def_readonly("span", &pin_map::span)
      .def_readonly("name", &pin_map::name)
      .def_readonly("pin_order", &pin_map::pin_order)
      .def_readonly("num_of_rows", &pin_map::num_of_rows)
      .def_readonly("num_of_columns", &pin_map::num_of_columns)
      .def_readonly("pins", &pin_map::pins);
  py::class_<node_entry>(m, "NodeEntry")
      .def_readonly("span", &node_entry::span)
      .def_readonly("column1", &node_entry::column1)
      .def_readonly("node_name", &node_entry::node_name)
      .def_readonly("column3", &node_entry::column3);
  py::class_<node_map>(m, "NodeMap")
      .def_readonly("span", &node_map::span)
      .def_readonly("name", &node_map::name)
      .def_readonly("entries", &node_map::entries);

  py::class_<family>(m, "Family")
      .def_readonly("span", &family::span)
      .def_readonly("name", &family::name)
      .def_readonly("manufacturer", &family::manufacturer)
      .def_readonly("description", &family::description)
      .def_readonly("models", &family::models)
      .def_readonly("pin_maps", &family::pin_maps)
      .def_readonly("node_maps", &family::node_maps);

  py::class_<matrix_row>(m, "MatrixRow",
                         "One [Row] (or diagonal value line): its span and its run of entries.")
      .def_readonly("span", &matrix_row::span)
      .def_readonly("row", &matrix_row::row)
      .def_readonly("first_entry", &matrix_row::first_entry)
      .def_readonly("entry_count", &matrix_row::entry_count);

  py::class_<matrix>(m, "Matrix", "One RLGC matrix at one frequency, as the file gives it.")
      .def_readonly("span", &matrix::span)
      .def_readonly("representation", &matrix::form)
      .def_readonly("bandwidth", &matrix::bandwidth)
      .def_readonly("rows", &matrix::rows)
      .def_readonly("columns", &matrix::columns)
      .def_readonly("frequency", &matrix::frequency)
      .def_readonly("row_lines", &matrix::row_lines)
      .def_property_readonly("dimension", &matrix::dimension,
                             "The side n of the full matrix: the larger of rows and columns.")
      .def_property_readonly(
          "entries",
          [](py::object self) {
            const matrix& mx = self.cast<const matrix&>();
            // A view of the document's own values, kept alive by the matrix.
            return read_only(py::array_t<matrix_entry>(
                static_cast<py::ssize_t>(mx.entries.size()), mx.entries.data(), self));
          },
          "The entries as given, in input order: a read-only structured array with the fields "
          "row, column (1-based, column >= row) and value.")
      .def(
          "dense",
          [](const matrix& mx) {
            const auto n = static_cast<py::ssize_t>(mx.dimension());
            py::array_t<double> values({n, n});
            double* data = values.mutable_data();
            py::gil_scoped_release unlocked;
            mx.fill_dense({data, static_cast<std::size_t>(n * n)});
            return values;
          },
          "The full symmetric n x n values as a new float64 array, zero where none is given.");

  py::class_<port_entry>(m, "PortEntry")
      .def_readonly("span", &port_entry::span)
      .def_readonly("port", &port_entry::port)
      .def_readonly("node_name", &port_entry::node_name);
  py::class_<s_parameter>(m, "SParameter")
      .def_readonly("file_name", &s_parameter::file_name)
      .def_readonly("ports", &s_parameter::ports);

  auto chain_doc = [](const char* keyword) {
    return std::string("The ") + keyword +
           " matrices as (frequency or None, n x n float64 array) pairs by ascending frequency, "
           "with the full symmetric values; made when first asked for.";
  };
  py::class_<section>(m, "Section", py::dynamic_attr(), "One [Begin ICM Section] block.")
      .def_readonly("span", &section::span)
      .def_readonly("name", &section::name)
      .def_readonly("derivation_method", &section::derivation_method)
      .def_readonly("rows", &section::rows)
      .def_readonly("columns", &section::columns)
      .def_readonly("resistance_matrices", &section::resistance)
      .def_readonly("inductance_matrices", &section::inductance)
      .def_readonly("capacitance_matrices", &section::capacitance)
      .def_readonly("conductance_matrices", &section::conductance)
      .def_readonly("s_parameter", &section::s_parameter)
      .def_property_readonly(
          "resistance",
          [](py::object self) { return dense_pairs(self, "_resistance", &section::resistance); },
          chain_doc("resistance").c_str())
      .def_property_readonly(
          "inductance",
          [](py::object self) { return dense_pairs(self, "_inductance", &section::inductance); },
          chain_doc("inductance").c_str())
      .def_property_readonly(
          "capacitance",
          [](py::object self) { return dense_pairs(self, "_capacitance", &section::capacitance); },
          chain_doc("capacitance").c_str())
      .def_property_readonly(
          "conductance",
          [](py::object self) { return dense_pairs(self, "_conductance", &section::conductance); },
          chain_doc("conductance").c_str());

  py::class_<document>(m, "Document", py::dynamic_attr(),
                       "What a checked ICM file says: its header, family and sections.")
      .def_readonly("complete", &document::complete)
      .def_readonly("span", &document::span)
      .def_readonly("header", &document::header)
      .def_readonly("family", &document::family)
      .def_readonly("sections", &document::sections);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled half of the tessary package; use the tessary module instead.";
  PYBIND11_NUMPY_DTYPE(tessary::model::matrix_entry, row, column, value);
  bind_results(m);
  bind_model(m);

  m.def(
      "check_path",
      [](const std::string& path, int verbosity, bool sorted, int version, const std::string& forced,
         bool deep) {
        const check_options options = make_options(verbosity, sorted, version, forced, deep, {}, {});
        py::gil_scoped_release unlocked;
        return check_path(path, options);
      },
      py::arg("path"), py::arg("verbosity"), py::arg("sorted"), py::arg("version"),
      py::arg("forced"), py::arg("deep"));

  m.def(
      "check_buffer",
      [](py::bytes bytes, int verbosity, bool sorted, int version, const std::string& forced,
         bool deep, std::optional<std::string> name, const std::string& directory) {
        const std::string_view view = bytes;  // kept alive by the argument
        const check_options options =
            make_options(verbosity, sorted, version, forced, deep, std::move(name), directory);
        py::gil_scoped_release unlocked;
        return check_buffer(view, options);
      },
      py::arg("bytes"), py::arg("verbosity"), py::arg("sorted"), py::arg("version"),
      py::arg("forced"), py::arg("deep"), py::arg("name"), py::arg("directory"));

  m.def(
      "load_path",
      [](const std::string& path, int verbosity, bool sorted, int version, const std::string& forced,
         bool deep) {
        const check_options options = make_options(verbosity, sorted, version, forced, deep, {}, {});
        load_result loaded;
        {
          py::gil_scoped_release unlocked;
          loaded = load_path(path, options);
        }
        return py::make_tuple(std::move(loaded.check), std::move(loaded.document));
      },
      py::arg("path"), py::arg("verbosity"), py::arg("sorted"), py::arg("version"),
      py::arg("forced"), py::arg("deep"));

  m.def(
      "load_buffer",
      [](py::bytes bytes, int verbosity, bool sorted, int version, const std::string& forced,
         bool deep, std::optional<std::string> name, const std::string& directory) {
        const std::string_view view = bytes;
        const check_options options =
            make_options(verbosity, sorted, version, forced, deep, std::move(name), directory);
        load_result loaded;
        {
          py::gil_scoped_release unlocked;
          loaded = load_buffer(view, options);
        }
        return py::make_tuple(std::move(loaded.check), std::move(loaded.document));
      },
      py::arg("bytes"), py::arg("verbosity"), py::arg("sorted"), py::arg("version"),
      py::arg("forced"), py::arg("deep"), py::arg("name"), py::arg("directory"));

  m.def(
      "report_path",
      [](const std::string& path, int verbosity, bool sorted, int version, const std::string& forced,
         bool deep) {
        const check_options options = make_options(verbosity, sorted, version, forced, deep, {}, {});
        load_result loaded;
        std::ostringstream page;
        {
          py::gil_scoped_release unlocked;
          loaded = load_path(path, options);
          html_report_options page_options;
          page_options.file_label = path;
          if (loaded.check.input_read) page_options.source_path = path;
          page_options.model_directory = std::filesystem::path(path).parent_path();
          page_options.version_rules = report::version_rules_text(options);
          write_html_report(page, loaded, page_options);
        }
        return py::make_tuple(std::move(loaded.check), py::bytes(page.str()));
      },
      py::arg("path"), py::arg("verbosity"), py::arg("sorted"), py::arg("version"),
      py::arg("forced"), py::arg("deep"));

  m.def(
      "run_program",
      [](const std::vector<std::string>& args) {
        std::vector<std::string> words{"tessary"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        py::gil_scoped_release unlocked;
        int status = 0;
        try {
          status = run_program(static_cast<int>(words.size()), argv.data());
        } catch (...) {
          const program_stop stop = stop_of_current_exception();
          write_stop_line(stop);
          status = stop.status;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        return status;
      },
      py::arg("args"),
      "Runs the tessary program with these arguments in this process, writing to its standard "
      "output and error (and reading its standard input), and returns the exit status.");

  m.attr("version") = tool_version;
}
