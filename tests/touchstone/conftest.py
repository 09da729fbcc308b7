import pytest


def pytest_addoption(parser):
    parser.addoption("--dump", required=True, help="the tessary_touchstone_dump program")


@pytest.fixture
def dump(request):
    return request.config.getoption("--dump")
