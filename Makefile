# make run   install what is missing, build, start the app against the embedded sandbox
# make test  install what is missing, build with the sanitizers, run every test
# make bench build and run the benchmarks;  make fuzz  run each fuzzer for FUZZ_SECONDS
# make tsan  build with ThreadSanitizer into build/tsan and run every test under it (not in CI)
# make format  write every C++ source as .clang-format says (make test fails on one that is not)

DEBIAN_PACKAGES := cmake make g++ pkg-config libsqlite3-dev libssl-dev libcurl4-openssl-dev \
	nlohmann-json3-dev libpugixml-dev libcpp-httplib-dev libmicrohttpd-dev libgtest-dev libgmock-dev libbenchmark-dev \
	libicu-dev clang libclang-rt-14-dev clang-format
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: deps build run test tsan bench fuzz format clean

deps:
	@missing=""; for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  $$sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq $$missing; \
	fi

build/release/CMakeCache.txt:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLVO_TESTS=OFF

build: deps build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS) --target tlvo tlvo-sandbox

run: build
	./build/release/tlvo $(ARGS)

# The test build: clang (about half gcc's compile time here), line tables only (-g1: sanitizer
# reports still give file:line), the code under test at -O1 and the tests' own code at -O0.
TEST_BASE := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTLVO_TEST_CODE_OPTIONS=-O0
TEST_CONFIG := $(TEST_BASE) -DTLVO_SANITIZE=ON

# A build/test made with another compiler cannot switch in place: it is made anew.
test: deps
	@if [ -f build/test/CMakeCache.txt ] && ! grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/test/CMakeCache.txt; then \
	  echo "build/test was configured with another compiler: configuring it anew"; rm -rf build/test; \
	fi
	@[ -f build/test/CMakeCache.txt ] || cmake -S . -B build/test $(TEST_CONFIG)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The same tests under ThreadSanitizer (clang, its own build: it does not go with AddressSanitizer);
# a report fails its test (exit code 66). The Debian libraries are not built with the tool, which
# cannot see their atomics: ignore_noninstrumented_modules=1 leaves the C library calls they make
# (memcmp, memcpy ...) unchecked, as their own reads and writes are (cpp-httplib's request parser
# reads a function-local static that another worker built, under a guard whose acquire is in the
# library: reported in every test where two sandbox workers answered). Their locks, threads and
# sockets still order our code. setarch -R, where allowed, turns address-space randomisation off
# for the run, as the tool asks on kernels whose randomisation it does not expect.
TSAN_CONFIG := $(TEST_BASE) -DTLVO_TSAN=ON
TSAN_OPTIONS := ignore_noninstrumented_modules=1 second_deadlock_stack=1

build/tsan/CMakeCache.txt:
	cmake -S . -B build/tsan $(TSAN_CONFIG)

tsan: deps build/tsan/CMakeCache.txt
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS="$(TSAN_OPTIONS)" $$(setarch -R true 2>/dev/null && echo setarch -R) \
	  ctest --output-on-failure -j $(JOBS)

build/bench/CMakeCache.txt:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTLVO_TESTS=OFF -DTLVO_BENCH=ON

bench: deps build/bench/CMakeCache.txt
	cmake --build build/bench -j $(JOBS) --target tlvo_bench
	./build/bench/tlvo_bench $(ARGS)

# The fuzzers (fuzz/NAME_fuzzer.cpp) built with clang into build/fuzz, each run for FUZZ_SECONDS on
# its seeds (fuzz/corpus/NAME, left as they are) and what earlier runs found (build/fuzz/corpus/NAME).
FUZZERS := $(basename $(notdir $(wildcard fuzz/*_fuzzer.cpp)))
FUZZ_CONFIG := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTLVO_TESTS=OFF -DTLVO_FUZZ=ON

build/fuzz/CMakeCache.txt:
	cmake -S . -B build/fuzz $(FUZZ_CONFIG)

fuzz: deps build/fuzz/CMakeCache.txt
	cmake --build build/fuzz -j $(JOBS) --target $(FUZZERS)
	@set -e; for t in $(FUZZERS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  ./build/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 build/fuzz/corpus/$$t fuzz/corpus/$${t%_fuzzer}; \
	done

CXX_SOURCES = $(shell find src platform sandbox cli tests bench fuzz \( -name '*.h' -o -name '*.cpp' \))

format: deps
	clang-format -i $(CXX_SOURCES)

clean:
	rm -rf build
