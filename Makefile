# Front door of the project: `make run` and `make test` are the two commands the README names.
SHELL := /bin/bash
PACKAGES := cmake ninja-build g++ pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev \
  libjpeg62-turbo-dev unixodbc-dev libsqliteodbc libsqlite3-dev qt6-base-dev libemf-dev libcurl4-openssl-dev \
  libsodium-dev qt6-multimedia-dev clang libclang-rt-14-dev fonts-dejavu-core fonts-liberation2 poppler-utils xvfb openssl \
  imagemagick qt6-translations-l10n adwaita-icon-theme locales cups-daemon libcups2-dev openbox libxcb1-dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(patsubst tests/fuzz/Fuzz%.cpp,%,$(wildcard tests/fuzz/Fuzz*.cpp))

.PHONY: deps build build-test test run bench clean fuzz tsan

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS)

build-test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIBO_SANITIZE=ON >/dev/null
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The engine against SQLite in memory, in a release tree of its own; BENCH_ARGS go to the program
# (--rows=10000,100000 --workloads=load --benchmark_repetitions=3).
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIBO_BENCH=ON -DMIBO_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target mibo_bench calc_bench chess_bench print_bench grid_bench remote_bench peers_bench
	./build-bench/bench/mibo_bench $(BENCH_ARGS)
	./build-bench/bench/calc_bench
	./build-bench/bench/chess_bench
	./build-bench/bench/print_bench
	./build-bench/bench/grid_bench
	./build-bench/bench/remote_bench
	./build-bench/bench/peers_bench

# The threaded code's tests (the transport, the chess engine's think) under ThreadSanitizer, in a tree
# of their own.
TSAN_ENV := QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIBO_TSAN=ON >/dev/null
	cmake --build build-tsan -j $(JOBS) --target remote_tests chess_tests
	$(TSAN_ENV) ./build-tsan/tests/remote_tests
	$(TSAN_ENV) ./build-tsan/tests/chess_tests --gtest_filter='Search.*'

run: build
	./build/app/forms/mibo

# Each fuzz target runs FUZZ_SECONDS on a working copy of its corpus; crashes, leaks, slow and
# oversized inputs are kept in build-fuzz/findings/ to be minimised into tests/fuzz/corpus/.
fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIBO_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/findings; status=0; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t; echo "== $$t"; \
	  ./build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=build-fuzz/findings/$$t- build-fuzz/corpus/$$t tests/fuzz/corpus/$$t || status=1; \
	done; exit $$status

clean:
	rm -rf build build-test build-fuzz build-bench build-tsan
