# The two set-up commands: `make demo` and `make test`. Both install missing Debian packages first:
# the demo only what the program needs, the tests also their frameworks and the fuzzing compiler.
JOBS ?= 2
BUILD ?= build
SAN_BUILD ?= build-san

.PHONY: deps deps-test build build-san demo test bench fuzz clean

deps:
	./scripts/install-deps.sh

deps-test:
	./scripts/install-deps.sh --test

# Everything: the program, the library, the manual, the tests and the benchmarks.
build: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVANE_TESTS=ON
	cmake --build $(BUILD) -j$(JOBS)

build-san: deps-test
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQELVANE_SANITIZE=ON -DQELVANE_BENCH=OFF -DQELVANE_TESTS=ON
	cmake --build $(SAN_BUILD) -j$(JOBS)

# Only what the demo runs: the program, the macro library and the manual beside it.
demo: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVANE_TESTS=OFF -DQELVANE_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS) --target qelvane Qelvane manual_pdf
	./$(BUILD)/src/app/qelvane demo --out $(BUILD)/demo

# The whole suite runs under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build-san
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j$(JOBS)

bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

# Fuzz targets (libFuzzer, clang, ASan+UBSan) in FUZZ_BUILD, each run FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= script drawing_json dxf symbol ini notation dcad_edit
fuzz: deps-test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQELVANE_SANITIZE=ON \
	  -DQELVANE_FUZZ=ON -DQELVANE_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets
	./fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
