# Types of the compiled module tessary._core.  Every class is a read-only
# view of data the C++ side owns; an object reached from a Document keeps the
# Document alive.
from typing import Any, List, Optional, Tuple

import numpy as np
import numpy.typing as npt

version: str

class Span:
    first_line: int
    first_column: int
    last_line: int
    last_column: int
    def __init__(self, first_line: int, first_column: int, last_line: int,
                 last_column: int) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class RawDiagnostic:
    severity: int
    span: Span
    code: str
    message: str

class RawResult:
    errors: int
    warnings: int
    infos: int
    debugs: int
    exit_status: int
    fatal_message: str
    input_read: bool
    diagnostics: List[RawDiagnostic]
    def write(self, format: str, path: bytes, from_stdin: bool, verbosity: int,
              quiet: bool = ..., strict: bool = ...) -> bytes: ...

class LengthKind:
    LEN: LengthKind
    MULT: LengthKind
    value: int
    name: str

class TreeElementKind:
    PIN_MAP: TreeElementKind
    SECTION: TreeElementKind
    FORK: TreeElementKind
    value: int
    name: str

class NodalElementKind:
    NODE_MAP: NodalElementKind
    SECTION: NodalElementKind
    value: int
    name: str

class Representation:
    SPARSE: Representation
    DIAGONAL: Representation
    BANDED: Representation
    FULL: Representation
    value: int
    name: str

class Header:
    span: Span
    icm_ver: Optional[str]
    file_name: Optional[str]
    file_rev: Optional[str]
    date: Optional[str]
    source: Optional[str]
    notes: Optional[str]
    disclaimer: Optional[str]
    copyright: Optional[str]
    support: Optional[str]
    redistribution: Optional[str]
    redistribution_text: Optional[str]

class TreeElement:
    kind: TreeElementKind
    span: Span
    name: str
    side: Optional[str]
    length: LengthKind
    value: float
    target: Optional[int]
    members: List[TreeElement]

class NodalElement:
    kind: NodalElementKind
    span: Span
    name: str
    side: Optional[str]
    length: LengthKind
    value: float
    nodes: List[str]
    target: Optional[int]

class MapReference:
    span: Span
    name: str
    side: Optional[str]
    target: Optional[int]

class SwathParameters:
    left_edge: Optional[int]
    right_edge: Optional[int]
    top_edge: Optional[int]
    bottom_edge: Optional[int]

class SwathPin:
    span: Span
    pin: str
    row: int
    column: int

class Model:
    span: Span
    list_span: Span
    defined: bool
    name: str
    mating: Optional[str]
    slew: float
    image: Optional[str]
    model_type: Optional[str]
    sgr: Optional[str]
    ref_impedance: Optional[float]
    description: Optional[str]
    pin_maps: List[MapReference]
    node_maps: List[MapReference]
    tree_path: List[TreeElement]
    nodal_path: Optional[List[NodalElement]]
    swath: Optional[SwathParameters]
    swath_pins: Optional[List[SwathPin]]

class PinEntry:
    span: Span
    column1: str
    column2: str

class PinMap:
    span: Span
    name: str
    pin_order: Optional[str]
    num_of_rows: Optional[int]
    num_of_columns: Optional[int]
    pins: List[PinEntry]

class NodeEntry:
    span: Span
    column1: str
    node_name: str
    column3: str

class NodeMap:
    span: Span
    name: str
    entries: List[NodeEntry]

class Family:
    span: Span
    name: str
    manufacturer: Optional[str]
    description: Optional[str]
    models: List[Model]
    pin_maps: List[PinMap]
    node_maps: List[NodeMap]

class MatrixRow:
    span: Span
    row: int
    first_entry: int
    entry_count: int

class Matrix:
    span: Span
    representation: Representation
    bandwidth: int
    rows: int
    columns: int
    frequency: Optional[float]
    row_lines: List[MatrixRow]
    dimension: int
    # Structured dtype: row (int32), column (int32), value (float64).
    entries: npt.NDArray[Any]
    def dense(self) -> npt.NDArray[np.float64]: ...

class PortEntry:
    span: Span
    port: str
    node_name: str

class SParameter:
    file_name: Optional[str]
    ports: Optional[List[PortEntry]]

DensePairs = List[Tuple[Optional[float], npt.NDArray[np.float64]]]

class Section:
    span: Span
    name: str
    derivation_method: Optional[str]
    rows: int
    columns: int
    resistance_matrices: List[Matrix]
    inductance_matrices: List[Matrix]
    capacitance_matrices: List[Matrix]
    conductance_matrices: List[Matrix]
    s_parameter: Optional[SParameter]
    resistance: DensePairs
    inductance: DensePairs
    capacitance: DensePairs
    conductance: DensePairs

class Document:
    complete: bool
    span: Span
    header: Optional[Header]
    family: Optional[Family]
    sections: List[Section]
    # Set by tessary.load: the check's tessary.Result.
    result: Any

def check_path(path: bytes, verbosity: int, sorted: bool, version: int,
               forced: str, deep: bool) -> RawResult: ...
def check_buffer(bytes: bytes, verbosity: int, sorted: bool, version: int, forced: str,
                 deep: bool, name: Optional[bytes], directory: bytes) -> RawResult: ...
def load_path(path: bytes, verbosity: int, sorted: bool, version: int,
              forced: str, deep: bool) -> Tuple[RawResult, Document]: ...
def load_buffer(bytes: bytes, verbosity: int, sorted: bool, version: int, forced: str,
                deep: bool, name: Optional[bytes],
                directory: bytes) -> Tuple[RawResult, Document]: ...
def report_path(path: bytes, verbosity: int, sorted: bool, version: int, forced: str,
                deep: bool) -> Tuple[RawResult, bytes]: ...
def run_program(args: List[str]) -> int: ...
