# A thin layer over the CMake presets. Each target first installs the Debian packages it lacks.
BUILD_PACKAGES := build-essential cmake ninja-build pkg-config liblua5.1-0-dev libsqlite3-dev \
                  libbz2-dev libboost1.81-dev rapidjson-dev libmd-dev libfmt-dev libgtest-dev
LINT_PACKAGES := clang-format clang-tidy
FUZZ_PACKAGES := clang libclang-rt-14-dev
# How long each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 5

.PHONY: all build test tsan lint fuzz packages

all: build

packages:
	@tools/ensure_packages $(BUILD_PACKAGES)

build: packages
	cmake --preset release
	cmake --build --preset release

test: packages
	cmake --preset debug
	cmake --build --preset debug
	ctest --preset debug

tsan: packages
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

lint: packages
	@tools/ensure_packages $(LINT_PACKAGES)
	cmake --preset debug
	tools/lint

fuzz: packages
	@tools/ensure_packages $(FUZZ_PACKAGES)
	cmake --preset fuzz
	cmake --build --preset fuzz
	tests/fuzz/run build/fuzz $(FUZZ_SECONDS)
