# The two everyday commands: `make run` and `make test`. Both install what is missing first;
# `make build` only configures and builds. The folders match CMakePresets.json.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 1800
JOBS ?= $(shell nproc)

.PHONY: run test deps build asan-test bench package format clean

run: deps
	$(MAKE) build
	cd $(BUILD) && ./pelmora

test: deps
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps:
	sh tools/install-deps.sh

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The monkey test of the sanitizer build for half an hour instead of a minute.
soak: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target pelmora
	python3 tests/e2e/monkey.py $(ASAN_BUILD)/pelmora --seconds $(SOAK_SECONDS)

# Every libFuzzer target (clang) for a minute each.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target pelmora_fuzzers
	sh tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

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
