# The two everyday commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 1800
JOBS ?= $(shell nproc)

.PHONY: run test deps build asan-test bench package format clean

run: build
	cd $(BUILD) && ./pelmora

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps:
	sh tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The unit tests alone, in seconds: the build with what is installed, then `ctest -L unit`.
# `ctest --test-dir build -L realtime` (or e2e, package) runs another part of the suite.
.PHONY: check build-only tidy
check: build-only
	cd $(BUILD) && ctest -L unit --output-on-failure -j $(JOBS)

# Configures and builds as `make build` does, without looking for missing packages.
build-only:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The sanitizer build: clang, so that the fuzz targets are built too; no benchmarks.
ASAN_CONFIGURE = cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	-DPELMORA_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ -DPELMORA_BUILD_BENCHMARKS=OFF

# The unit and real-time tests once more with AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzz targets' regression inputs among them. The end-to-end and package tests, which run
# the program as a whole, are the normal build's (and `make soak` runs this build's monkey).
asan-test: deps
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest -L 'unit|realtime' --output-on-failure -j $(JOBS)

# clang-tidy with the checks of .clang-tidy over all the project's sources (CI: the game's).
tidy: build-only
	sh tools/run-clang-tidy.sh $(BUILD) $(JOBS) src tools tests bench

# The monkey test of the sanitizer build for half an hour instead of a minute.
soak: deps
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target pelmora
	python3 tests/e2e/monkey.py $(ASAN_BUILD)/pelmora --seconds $(SOAK_SECONDS)

# Every libFuzzer target (clang) for a minute each.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target pelmora_fuzzers
	sh tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

bench: build
	xvfb-run -a -s "-screen 0 1024x768x24" sh bench/run.sh $(BUILD)

# A Debian package of the installed game, put beside this Makefile: pelmora_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB
	cp $(BUILD)/pelmora_*.deb .

format:
	git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) pelmora_*.deb
