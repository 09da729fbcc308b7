"""The Touchstone reader against scikit-rf as a peer writer.

scikit-rf writes 1.x files for 1, 2, 4, 8 and 12 ports in each number
format and frequency unit; tessary_touchstone_dump reads each back, and
the port count, the frequencies (in Hz) and every value must match what
was written to 1e-9 relative.  Run by CTest as

    python3 -m pytest tests/touchstone --dump build/release/tessary_touchstone_dump
"""
import json
import subprocess

import numpy as np
import pytest
import skrf

PORTS = [1, 2, 4, 8, 12]
FORMATS = ["ri", "ma", "db"]
UNITS = ["hz", "khz", "mhz", "ghz"]


def network(ports, unit, seed):
    """A random network of five frequencies; values spread over magnitudes."""
    rng = np.random.default_rng(seed)
    frequency = skrf.Frequency(1.5, 9.25, 5, unit=unit)
    shape = (5, ports, ports)
    s = rng.normal(size=shape) + 1j * rng.normal(size=shape)
    s *= 10.0 ** rng.uniform(-6, 1, size=shape)
    return skrf.Network(frequency=frequency, s=s, z0=50)


def read_back(dump, path):
    run = subprocess.run([dump, str(path)], capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stdout + run.stderr
    return json.loads(run.stdout)


@pytest.mark.parametrize("ports", PORTS)
@pytest.mark.parametrize("form", FORMATS)
@pytest.mark.parametrize("unit", UNITS)
def test_values_match_the_writer(dump, tmp_path, ports, form, unit):
    net = network(ports, unit, seed=ports * 100 + FORMATS.index(form) * 10 + UNITS.index(unit))
    net.write_touchstone(str(tmp_path / "net"), form=form)
    path = tmp_path / f"net.s{ports}p"
    assert path.exists()
    got = read_back(dump, path)
    assert got["form"] == "1.x"
    assert got["ports"] == ports
    assert got["parameter"] == "S"
    assert got["findings"] == []
    assert got["reference"] == [50.0] * ports
    np.testing.assert_allclose(got["frequencies"], net.f, rtol=1e-9, atol=0)
    values = np.array(got["values"])
    assert values.shape == (5, 2 * ports * ports)
    read = (values[:, 0::2] + 1j * values[:, 1::2]).reshape(5, ports, ports)
    # to 1e-9 of each value's own magnitude
    error = np.abs(read - net.s)
    assert np.all(error <= 1e-9 * np.abs(net.s)), np.max(error / np.abs(net.s))


def test_two_port_noise_is_not_network_data(dump, tmp_path):
    """A 1.x 2-port file whose frequency falls goes on with noise data."""
    net = network(2, "ghz", seed=7)
    net.write_touchstone(str(tmp_path / "amp"), form="ri")
    path = tmp_path / "amp.s2p"
    with open(path, "a", encoding="ascii") as out:
        out.write("! noise parameters\n1.5 1.2 0.4 30 0.5\n3 1.3 0.35 40 0.45\n")
    got = read_back(dump, path)
    assert got["findings"] == []
    assert len(got["frequencies"]) == 5
    assert got["noise"] == [[1.5e9, 1.2, 0.4, 30, 0.5], [3e9, 1.3, 0.35, 40, 0.45]]
