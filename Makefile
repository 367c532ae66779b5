# make           builds build/wick (installing missing build tools first)
# make check     builds and runs every test
# make sanitize  builds under AddressSanitizer + UndefinedBehaviorSanitizer and runs every test
# make bench     runs the benchmarks in bench/
# make install   installs under PREFIX (default /usr/local), below DESTDIR when it is set;
#                make uninstall (with the same DESTDIR) removes what the last install wrote
# make deb       builds a .deb package of the same tree in build/
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all deps check sanitize bench clean install uninstall deb prefix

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

# The build folder is configured for PREFIX, since the built-in library folder follows it.
prefix: deps build/build.ninja
	cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

install: prefix
	cmake --build build -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build
	cp build/install_manifest.txt build/installed-files.txt

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build build --target uninstall

deb: prefix
	cmake --build build -j $(JOBS)
	cd build && cpack -G DEB

bench: all
	sh bench/run

clean:
	rm -rf build build-asan
