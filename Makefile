# The two commands of the README:
#   make run   installs what is needed, builds Sorvel and opens it on the bundled example
#   make test  installs what is needed, builds and runs every test (plus the core tests under ASan/UBSan)
# and: make package (the .deb), make install [PREFIX=...] (cmake --install)
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
EXAMPLE    ?= $(BUILD)/bin/examples/example.smd

.PHONY: deps build run test test-asan bench package install clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD) $(EXAMPLE)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@scripts/skipped-tests.sh $(BUILD)
	$(MAKE) --no-print-directory test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVEL_SANITIZE=ON -DSORVEL_GUI=OFF -DSORVEL_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target sorvel_dsp_tests sorvel_core_tests
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@scripts/skipped-tests.sh $(ASAN_BUILD)

package: build
	cmake --build $(BUILD) --target package

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

bench: build
	$(BUILD)/bench/sorvel_bench --benchmark_counters_tabular=true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
