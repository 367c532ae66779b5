# make           builds build/wick (installing missing build tools first)
# make check     builds and runs every test
# make sanitize  builds under AddressSanitizer + UndefinedBehaviorSanitizer and runs every test
# make bench     runs the benchmarks in bench/
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps check sanitize bench clean

all: deps build/build.ninja
	cmake --build build -j $(JOBS)

deps:
	@sh scripts/install-deps

build/build.ninja:
	cmake -S . -B build -G Ninja

check: all
	cd build && ctest -j $(JOBS) --output-on-failure

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DWICK_SANITIZE=ON -DWICK_CHECKS=ON -DCMAKE_BUILD_TYPE=Debug

sanitize: deps build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest -j $(JOBS) --output-on-failure

bench: all
	sh bench/run

clean:
	rm -rf build build-asan
