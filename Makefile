# ZevlinPro: two commands on a fresh Debian 12 machine.
#   make run    install what is missing, build, start the program in ./run
#   make test   install what is missing, build with sanitizers, run every test and the fuzz smoke runs

SHELL := /bin/bash
JOBS  ?= $(shell nproc)
FUZZ_SECONDS ?= 20

BUILD_PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libcanberra-dev \
                  libasound2-dev libx11-dev fonts-dejavu-core \
                  hershey-fonts-data fonts-liberation2
# The script library calls.
BUILD_PACKAGES += libffi-dev
TEST_PACKAGES  := googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev lrzsz gkermit ckermit poppler-utils \
                  xvfb xauth x11-utils libvterm-dev ncurses-term vttest python3 icoutils \
                  imagemagick libgif-dev libtiff-dev libtiff-tools \
                  libspandsp-dev
# RIPscrip pictures: netpbm reads the trapped BMP back.
TEST_PACKAGES  += netpbm
# Scripts on a pty: the host on the far end is a pexpect program. The script benchmark runs
# the same programs in bwbasic.
TEST_PACKAGES  += python3-pexpect bwbasic

# Fax documents: netpbm checks their pages and pictures; the faces come with the RIPscrip ones.

.PHONY: run test build install-build install-test console-fonts bench fuzz clean

define install_packages
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "These Debian packages are needed:$$missing"; \
	    echo "Install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi
endef

install-build:
	$(call install_packages,$(BUILD_PACKAGES))

install-test: install-build
	$(call install_packages,$(TEST_PACKAGES))
	$(MAKE) console-fonts

# The console fonts the RIPscrip raster face is checked against. console-data is unpacked,
# never installed: installing it offers to change the keymap.
CONSOLE_FONTS := build/deps/console-data/usr/share/consolefonts
console-fonts:
	@if [ ! -f $(CONSOLE_FONTS)/cp865-8x14.psf ]; then \
	  set -e; rm -rf build/deps/download; mkdir -p build/deps/download; \
	  (cd build/deps/download && { apt-get download console-data || \
	    { apt-get update -qq && apt-get download console-data; }; }); \
	  dpkg-deb -x build/deps/download/console-data_*.deb build/deps/console-data; \
	  for f in cp865-8x8 cp865-8x14 lat1u-08 lat1u-14; do \
	    gzip -dkf $(CONSOLE_FONTS)/$$f.psf.gz; done; \
	fi

build: install-build
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	mkdir -p run
	cd run && ../build/release/app/zvwin

test: install-test
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz

fuzz: install-test
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZV_FUZZ=ON -DZV_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all
	@# Absolute folders: a target may change its working folder (the script runtime's does).
	@set -e; for f in build/fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  corpus=$(CURDIR)/fuzz/corpus/$${name#fuzz_}; mkdir -p build/fuzz/work/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
	      $(CURDIR)/build/fuzz/work/$$name $$( [ -d $$corpus ] && echo $$corpus ) 2>build/fuzz/work/$$name.log \
	    || { tail -50 build/fuzz/work/$$name.log; exit 1; }; \
	done; echo "fuzz smoke runs passed"

bench: install-test
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF -DZV_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && $$b; done

clean:
	rm -rf build
