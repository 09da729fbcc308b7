"""The document model of each example, against values read off the files by
hand: the header and family fields, a tree path with Forks, a nodal path
with node lists and Sides, the maps, the swath, and every matrix
representation expanded to its full symmetric values."""
import numpy as np
import pytest

import tessary
from tessary import LengthKind, NodalElementKind, Representation, TreeElementKind
from conftest import ROOT

n, p, m = 1e-9, 1e-12, 1e-3


def words(text):
    """A text block without its layout."""
    return " ".join(text.split())


@pytest.fixture(scope="module")
def connector():
    return tessary.load(ROOT / "examples/connector_family.icm")


@pytest.fixture(scope="module")
def cable():
    return tessary.load(ROOT / "examples/cable_assembly.icm")


@pytest.fixture(scope="module")
def backplane():
    return tessary.load(ROOT / "examples/backplane_sections.icm")


@pytest.fixture(scope="module")
def riser():
    return tessary.load(ROOT / "examples/legacy_riser.icm")


def section(document, name):
    [found] = [s for s in document.sections if s.name == name]
    return found


def test_header_and_family_fields(connector, cable):
    h = connector.header
    assert (h.icm_ver, h.file_name, h.file_rev, h.date) == (
        "1.1", "connector_family.icm", "1.2", "14 March 2024")
    assert words(h.source) == ("Field solver extraction of the BX-8 mated pair, verified against "
                               "TDR measurements on the evaluation board EVB-8.")
    assert words(h.support) == "si-models@example.com"
    assert h.redistribution == "Yes" and h.redistribution_text is None
    assert (h.span.first_line, h.span.last_line) == (8, 23)
    f = connector.family
    assert f.name == "BX-8" and words(f.manufacturer) == "Example Interconnect Corp."
    assert words(f.description).startswith("Eight-position, two-row")
    [model] = f.models
    assert (model.name, model.mating, model.model_type, model.defined) == (
        "bx8_mated", "Mated", "MLM", True)
    assert model.slew == pytest.approx(35 * p)
    assert model.nodal_path is None
    assert [s.name for s in connector.sections] == [
        "bx8_pad_a", "bx8_stub", "bx8_contact", "bx8_pad_b"]
    assert [s.span.first_line for s in connector.sections] == [129, 156, 181, 208]
    assert connector.complete and connector.result.ok

    ch = cable.header
    assert ch.redistribution == "Specific"
    assert words(ch.redistribution_text) == (
        "May be passed to customers evaluating the TW-2 assembly under a non-disclosure "
        "agreement.")
    assert ch.disclaimer is None and ch.support is None


def test_tree_path_with_forks(connector):
    model = connector.family.models[0]
    path = model.tree_path

    def shape(elements):
        return [(e.kind, e.name, e.side, e.length if e.kind == TreeElementKind.SECTION else None,
                 e.value if e.kind == TreeElementKind.SECTION else None, e.target,
                 shape(e.members), e.span.first_line) for e in elements]

    S, F, P = TreeElementKind.SECTION, TreeElementKind.FORK, TreeElementKind.PIN_MAP
    stub = [(S, "bx8_stub", None, LengthKind.LEN, 0.0012, 1, [], 44)]
    stub_again = [(S, "bx8_stub", None, LengthKind.LEN, 0.0012, 1, [], 48)]
    assert shape(path) == [
        (P, "bx8_board_a", None, None, None, 0, [], 41),
        (S, "bx8_pad_a", None, LengthKind.MULT, 1.0, 0, [], 42),
        (F, "", None, None, None, None, stub, 43),
        (S, "bx8_contact", None, LengthKind.MULT, 1.0, 2, [], 46),
        (F, "", None, None, None, None, stub_again, 47),
        (S, "bx8_pad_b", None, LengthKind.MULT, 1.0, 3, [], 50),
        (P, "bx8_board_b", None, None, None, 1, [], 51),
    ]
    assert [(r.name, r.side, r.target) for r in model.pin_maps] == [
        ("bx8_board_a", None, 0), ("bx8_board_b", None, 1)]


def test_swath_and_pin_maps(connector):
    model = connector.family.models[0]
    s = model.swath
    assert (s.left_edge, s.right_edge, s.top_edge, s.bottom_edge) == (1, 1, 0, 0)
    expected = [(f"{r}{c}", i, c) for i, r in ((1, "A"), (2, "B")) for c in range(1, 9)]
    assert [(p.pin, p.row, p.column) for p in model.swath_pins] == expected
    board_a, board_b = connector.family.pin_maps
    assert (board_a.name, board_a.pin_order, board_a.num_of_rows, board_a.num_of_columns) == (
        "bx8_board_a", "Row_ordered", 2, 8)
    assert len(board_a.pins) == 16
    assert (board_a.pins[0].column1, board_a.pins[0].column2) == ("A1", "A_GND1")
    assert (board_a.pins[-1].column1, board_a.pins[-1].column2) == ("B8", "A_GND8")
    assert (board_b.pins[1].column1, board_b.pins[1].column2) == ("A2", "B_SIG1")


def test_nodal_path_with_sides(cable):
    model = cable.family.models[0]
    assert model.tree_path == []
    K = NodalElementKind
    assert [(e.kind, e.name, e.side, list(e.nodes), e.target, e.span.first_line)
            for e in model.nodal_path] == [
        (K.NODE_MAP, "tw2_end", "A", [], 0, 35),
        (K.SECTION, "paddle_card", None, ["a_p", "a_n", "c1_p", "c1_n"], 0, 37),
        (K.SECTION, "twinax", None, ["c1_p", "c1_n", "c2_p", "c2_n"], 1, 38),
        (K.SECTION, "paddle_card", None, ["c2_p", "c2_n", "b_p", "b_n"], 0, 39),
        (K.NODE_MAP, "tw2_end", "B", [], 0, 41),
    ]
    sections = [e for e in model.nodal_path if e.kind == K.SECTION]
    assert [(e.length, e.value) for e in sections] == [
        (LengthKind.MULT, 1.0), (LengthKind.LEN, 0.5), (LengthKind.MULT, 1.0)]
    # The third N_section's node list goes on to the next line.
    assert sections[2].span.last_line == 40
    assert [(r.name, r.side, r.target) for r in model.node_maps] == [
        ("tw2_end", "A", 0), ("tw2_end", "B", 0)]
    [node_map] = cable.family.node_maps
    assert [(e.column1, e.node_name, e.column3) for e in node_map.entries] == [
        ("1", "a_p", "RX_P"), ("2", "a_n", "RX_N"), ("3", "b_p", "TX_P"), ("4", "b_n", "TX_N")]


def test_s_parameter_section(backplane):
    sparam = section(backplane, "hx4_sparam")
    assert sparam.s_parameter.file_name == "hx4_mated.s4p"
    assert [(e.port, e.node_name) for e in sparam.s_parameter.ports] == [
        ("1", "bp1"), ("2", "bp2"), ("3", "dc1"), ("4", "dc2")]
    assert sparam.inductance == [] and sparam.derivation_method == "Lumped"
    assert section(backplane, "hx4_body").s_parameter is None
    measured = backplane.family.models[1]
    assert measured.model_type == "S-parameter"
    assert [list(e.nodes) for e in measured.nodal_path if e.nodes] == [["bp1", "bp2", "dc1", "dc2"]]


def tridiagonal(diagonal, off, size=4):
    return diagonal * np.eye(size) + off * (np.eye(size, k=1) + np.eye(size, k=-1))


def toeplitz(values):
    """The symmetric matrix whose k-th off-diagonals all hold values[k]."""
    size = len(values)
    return np.array([[values[abs(i - j)] for j in range(size)] for i in range(size)])


# (file, section, keyword, representation, frequencies, full values at the first frequency)
MATRICES = [
    ("connector_family", "bx8_pad_a", "resistance", Representation.DIAGONAL, [None],
     0.012 * np.eye(4)),
    ("connector_family", "bx8_pad_a", "inductance", Representation.FULL, [None],
     toeplitz([0.35 * n, 0.08 * n, 0.02 * n, 0.01 * n])),
    ("connector_family", "bx8_pad_a", "capacitance", Representation.FULL, [None],
     toeplitz([0.21 * p, -0.04 * p, -0.01 * p, -0.002 * p])),
    ("connector_family", "bx8_stub", "inductance", Representation.BANDED, [None],
     tridiagonal(410 * n, 52 * n)),
    ("connector_family", "bx8_stub", "capacitance", Representation.BANDED, [None],
     tridiagonal(95 * p, -9 * p)),
    ("legacy_riser", "riser_body", "inductance", Representation.FULL, [None], 1.8 * n * np.eye(4)),
    ("legacy_riser", "riser_body", "capacitance", Representation.DIAGONAL, [None],
     0.7 * p * np.eye(4)),
    ("legacy_riser", "pair_body", "inductance", Representation.BANDED, [None],
     np.array([[2.0, 0.6], [0.6, 2.0]]) * n),
    ("legacy_riser", "pair_body", "capacitance", Representation.SPARSE, [None],
     np.array([[0.55, -0.12], [-0.12, 0.55]]) * p),
    ("cable_assembly", "twinax", "conductance", Representation.DIAGONAL, [None],
     0.9 * m * np.eye(2)),
    ("backplane_sections", "hx4_launch", "resistance", Representation.BANDED, [1e8, 1e9, 1e10],
     tridiagonal(3.1, 0.4)),
    ("backplane_sections", "hx4_launch", "conductance", Representation.SPARSE, [1e8, 1e9, 1e10],
     tridiagonal(0.7 * m, -0.1 * m)),
    ("backplane_sections", "hx4_body", "resistance", Representation.DIAGONAL, [1e9, 1e10],
     np.diag([0.021, 0.021, 0.022, 0.022])),
    ("backplane_sections", "hx4_body", "inductance", Representation.FULL, [1e9, 1e10],
     toeplitz([2.4 * n, 0.7 * n, 0.2 * n, 0.1 * n])),
]


@pytest.mark.parametrize("file, name, keyword, form, frequencies, expected", MATRICES,
                         ids=[f"{f}-{s}-{k}" for f, s, k, *_ in MATRICES])
def test_matrices_expand_to_their_full_symmetric_values(file, name, keyword, form, frequencies,
                                                       expected):
    document = tessary.load(ROOT / f"examples/{file}.icm")
    s = section(document, name)
    pairs = getattr(s, keyword)
    given = getattr(s, f"{keyword}_matrices")
    found = [f for f, _ in pairs]
    if frequencies[0] is None:
        assert found == frequencies
    else:
        assert found == pytest.approx(frequencies, rel=1e-12)
    assert [g.representation for g in given] == [form] * len(frequencies)
    values = pairs[0][1]
    assert values.dtype == np.float64 and values.shape == expected.shape
    np.testing.assert_allclose(values, expected, rtol=1e-12, atol=0)
    assert np.array_equal(values, values.T)
    assert np.array_equal(given[0].dense(), values)
    assert getattr(s, keyword) is pairs  # made once


def test_the_other_frequencies_and_the_entries_as_given(backplane, riser):
    launch = section(backplane, "hx4_launch")
    resistance = [values for _, values in launch.resistance]
    np.testing.assert_allclose(resistance[1], tridiagonal(9.8, 1.3), rtol=1e-12)
    np.testing.assert_allclose(resistance[2], tridiagonal(31, 4.1), rtol=1e-12)
    body = section(backplane, "hx4_body")
    np.testing.assert_allclose(body.inductance[1][1], toeplitz([2.3 * n, 0.7 * n, 0.2 * n,
                                                                0.1 * n]), rtol=1e-12)
    banded = launch.resistance_matrices[0]
    assert (banded.bandwidth, banded.rows, banded.columns, banded.dimension) == (1, 4, 4, 4)
    # [Frequency] 100MHz on line 79 to the last value on line 87.
    assert (banded.span.first_line, banded.span.last_line) == (79, 87)

    sparse = section(riser, "pair_body").capacitance_matrices[0]
    entries = sparse.entries
    assert entries.dtype.names == ("row", "column", "value")
    assert [(int(r), int(c)) for r, c, _ in entries] == [(1, 1), (1, 2), (2, 2)]
    np.testing.assert_allclose(entries["value"], [0.55 * p, -0.12 * p, 0.55 * p], rtol=1e-12)
    assert not entries.flags.writeable and entries.base is not None
    assert [(r.row, r.first_entry, r.entry_count, r.span.first_line, r.span.last_line)
            for r in sparse.row_lines] == [(1, 0, 2, 99, 101), (2, 2, 1, 102, 103)]


def test_row_spans_and_diagonal_lines(connector):
    pad = section(connector, "bx8_pad_a")
    inductance = pad.inductance_matrices[0]
    # "[Row] 1" on line 137, its values " 0.35n  0.08n  0.02n  0.01n" (27 bytes) on 138.
    first = inductance.row_lines[0].span
    assert (first.first_line, first.first_column, first.last_line, first.last_column) == (
        137, 1, 138, 27)
    assert [r.entry_count for r in inductance.row_lines] == [4, 3, 2, 1]
    # A diagonal matrix has one line per value: lines 132 to 135.
    resistance = pad.resistance_matrices[0]
    assert [r.span.first_line for r in resistance.row_lines] == [132, 133, 134, 135]


def test_a_file_with_errors_gives_what_was_built(riser):
    assert not riser.complete
    assert riser.result.errors == 5 and riser.result.exit_status == 1
    assert [s.name for s in riser.sections] == ["riser_body", "pair_body"]
    assert riser.header.icm_ver == "1.1"


def test_objects_keep_the_document_alive():
    values = tessary.load(ROOT / "examples/connector_family.icm").sections[1].inductance[0][1]
    entries = tessary.load(ROOT / "examples/connector_family.icm").sections[1] \
        .inductance_matrices[0].entries
    import gc
    gc.collect()
    np.testing.assert_allclose(values, tridiagonal(410 * n, 52 * n), rtol=1e-12)
    assert float(entries["value"][0]) == pytest.approx(410 * n)


def test_load_text_and_an_unreadable_file(tmp_path):
    text = (ROOT / "examples/cable_assembly.icm").read_text()
    document = tessary.load_text(text, name="cable_assembly.icm")
    assert document.complete and document.family.name == "TW-2"
    assert document.result.path == "cable_assembly.icm"
    empty = tessary.load_text(b"")
    assert not empty.complete and empty.header is None and empty.sections == []
    with pytest.raises(FileNotFoundError):
        tessary.load(tmp_path / "missing.icm")
    with pytest.raises(IsADirectoryError):
        tessary.load(tmp_path)
