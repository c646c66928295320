# The two everyday commands: `make run` and `make test`. Both install what is missing first,
# `make run` only what building and playing needs, `make test` what the suite needs besides
# (tools/install-deps.sh); `make build` only configures and builds. Each build is one of the
# presets of CMakePresets.json (default, asan, fuzz), in the folder named here.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 1800
JOBS ?= $(shell nproc)

# The compiler cache, where installed (`tools/install-deps.sh --test` installs it): a build of
# sources compiled before, in this checkout or in another one of the same tree, costs next to
# nothing. Paths are taken relative to the checkout, and the build folder is left out of what
# is looked up, so that a fresh clone finds what an earlier one compiled (its debug
# information may then name the earlier folder). The package builds (dpkg-buildpackage)
# never use it: they compile everything afresh, as a build machine does.
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER = -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test deps test-deps build asan-test bench package format clean

CONFIGURE = cmake --preset default -B $(BUILD) $(LAUNCHER)

# A build folder that `make run` makes holds the game alone, without the tests and the
# benchmarks, so that it needs only the packages for building and playing; `make build` and
# `make test` add them, and `make run` then builds only the game there.
run: deps
	test -f $(BUILD)/CMakeCache.txt || \
		$(CONFIGURE) -DBUILD_TESTING=OFF -DPELMORA_BUILD_BENCHMARKS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target pelmora pelmora_data
	cd $(BUILD) && ./pelmora

# Three tests to a core: most of the end-to-end tests wait on the game's timers and their X
# servers, and every test holds on a machine that busy (`make test-under-load`).
TEST_JOBS ?= $(shell expr 3 \* $(JOBS))

test: test-deps
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

deps:
	sh tools/install-deps.sh

test-deps:
	sh tools/install-deps.sh --test

build:
	$(CONFIGURE) -DBUILD_TESTING=ON -DPELMORA_BUILD_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The unit tests alone, in seconds: the build with what is installed, then `ctest -L unit`.
# `ctest --test-dir build -L realtime` (or e2e, package) runs another part of the suite.
.PHONY: check tidy
check: build
	cd $(BUILD) && ctest -L unit --output-on-failure -j $(JOBS)

# The sanitizer build: clang, so that the fuzz targets are built too; no benchmarks.
ASAN_CONFIGURE = cmake --preset asan -B $(ASAN_BUILD) $(LAUNCHER)

# The unit and real-time tests once more with AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzz targets' regression inputs among them. The end-to-end and package tests, which run
# the program as a whole, are the normal build's (and `make soak` runs this build's monkey).
asan-test: test-deps
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest -L 'unit|realtime' --output-on-failure -j $(JOBS)

# clang-tidy with the checks of .clang-tidy over all the project's sources (CI: the game's).
tidy: build
	sh tools/run-clang-tidy.sh $(BUILD) $(JOBS) src tools tests bench

# The monkey test of the sanitizer build for half an hour instead of a minute.
soak: test-deps
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target pelmora
	python3 tests/e2e/monkey.py $(ASAN_BUILD)/pelmora --seconds $(SOAK_SECONDS)

# The whole suite of the normal build twenty times in a row, with every core kept busy by
# stress-ng: a test that fails by chance shows up here (tools/run-suite-under-load.sh).
LOAD_RUNS ?= 20
.PHONY: test-under-load
test-under-load: test-deps
	$(MAKE) build
	sh tools/run-suite-under-load.sh $(BUILD) $(LOAD_RUNS)

# Every libFuzzer target (clang) for a minute each.
fuzz: test-deps
	cmake --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target pelmora_fuzzers
	sh tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

bench: build
	xvfb-run -a -s "-screen 0 1024x768x24" sh bench/run.sh $(BUILD)

DEB_BUILD ?= build-deb

# The Debian packages, built as Debian builds them (dpkg-buildpackage -b -us -uc, in a copy
# of this tree under $(DEB_BUILD)/, with the unit tests unless DEB_BUILD_OPTIONS=nocheck)
# and put beside this Makefile: pelmora_<version>_<arch>.deb and its -dbgsym package.
package: test-deps
	sh tools/build-packages.sh $(DEB_BUILD)
	cp $(DEB_BUILD)/pelmora_*.deb $(DEB_BUILD)/pelmora-dbgsym_*.deb .

# The source package too (.dsc, the upstream and the Debian tarball), in $(DEB_BUILD)/.
.PHONY: source-package
source-package: test-deps
	sh tools/build-packages.sh --source $(DEB_BUILD)

format:
	git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) pelmora_*.deb pelmora-dbgsym_*.deb
