# A thin layer over the CMake presets. Each target first installs the Debian packages it lacks.
BUILD_PACKAGES := build-essential cmake ninja-build pkg-config liblua5.1-0-dev libsqlite3-dev \
                  libbz2-dev libboost1.81-dev rapidjson-dev libmd-dev libfmt-dev libgtest-dev
LINT_PACKAGES := clang-format clang-tidy
FUZZ_PACKAGES := clang libclang-rt-14-dev
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix wine wine64 tcl dpkg-dev
# How long each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 5

.PHONY: all build test tsan lint fuzz windows packages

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

# `make faults`: the fault tests at full length against the checked program: 200
# kills, and the waits for the program's own one-minute time limits. `make test`
# runs them shortened.
FAULT_SUITES := KillNine|AllAtOnce|InterruptUnderLoad|GameServerFaults|GameServerOutage|DrippingServer|DiskFaults|BrowserCrowd
.PHONY: faults
faults: packages
	cmake --preset debug
	cmake --build --preset debug --target faults_tests
	QUILLGATE_TEST_FULL_FAULTS=1 ctest --preset debug --timeout 900 -R '^($(FAULT_SUITES))\.'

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

# The C libraries come from Debian's sources, cross-built once into build/windows/libraries.
windows: packages
	@tools/ensure_packages $(WINDOWS_PACKAGES)
	tools/fetch_windows_sources build/windows/sources
	cmake -S cmake/windows_libraries -B build/windows/libraries-build -G Ninja \
	      --toolchain $(CURDIR)/cmake/windows_toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
	      -DQUILLGATE_WINDOWS_SOURCES=$(CURDIR)/build/windows/sources \
	      -DCMAKE_INSTALL_PREFIX=$(CURDIR)/build/windows/libraries -DQUILLGATE_WINDOWS_MANIFEST=
	cmake --build build/windows/libraries-build --target install
	cmake --preset windows
	cmake --build --preset windows
	tools/package_windows

# `make run`: the proxy in its working folder RUN_FOLDER, laid out first: the example
# scripts (a script already there is the player's own and stays) and the data cache folder.
# Ctrl+C is the way to stop it: its status 130 then counts as a normal end.
RUN_FOLDER ?= run
.PHONY: run demo
run: build
	mkdir -p $(RUN_FOLDER)/scripts $(RUN_FOLDER)/cache/data
	for script in examples/scripts/*.lua; do \
	  [ -e "$(RUN_FOLDER)/scripts/$${script##*/}" ] || cp "$$script" "$(RUN_FOLDER)/scripts/"; done
	cd $(RUN_FOLDER) && $(CURDIR)/build/release/quillgate || [ $$? -eq 130 ]

# `make demo`: `make run` in a scratch folder against the tests' stand-in game, which also
# serves the data files; no account or network is needed. The stand-in ends with the proxy.
demo: build
	cmake --build --preset release --target stand_in_game
	@folder=$$(mktemp -d -t quillgate-demo.XXXXXX); \
	build/release/tests/end_to_end/stand_in_game "$$folder/stand-in.env" & game=$$!; \
	trap 'kill $$game 2>/dev/null; wait $$game 2>/dev/null' EXIT; \
	while [ ! -s "$$folder/stand-in.env" ]; do kill -0 $$game 2>/dev/null || exit 1; sleep 0.1; done; \
	set -a; . "$$folder/stand-in.env"; set +a; \
	echo "Demo folder: $$folder"; \
	QUILLGATE_DIRECTORY="$$folder" $(MAKE) --no-print-directory run RUN_FOLDER="$$folder"

# `make browser`: one player's journey through the release build in Debian's headless Chromium,
# driven over WebDriver against the stand-in game; its screenshots stay in the folder it names.
BROWSER_PACKAGES := chromium chromium-driver python3
.PHONY: browser
browser: build
	@tools/ensure_packages $(BROWSER_PACKAGES)
	cmake --build --preset release --target stand_in_game
	python3 tests/browser/journey.py

# `make bench`: the benchmark's figures against their limits (docs/benchmark.md). It starts nginx
# as the game and the proxies on loopback, and stops them itself. BENCH_FIGURES=repeatable
# measures only the figures that do not depend on how busy the machine is, as CI does.
BENCH_PACKAGES := nginx-light libnginx-mod-http-lua bzip2 python3
BENCH_FIGURES ?= all
.PHONY: bench
bench: build
	@tools/ensure_packages $(BENCH_PACKAGES)
	cmake -S bench -B build/bench-tool -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/bench-tool --target quillgate_bench
	python3 bench/run_bench.py --quillgate build/release/quillgate \
	        --tool build/bench-tool/quillgate_bench --figures $(BENCH_FIGURES)
