# Two commands do everything on a fresh Debian 12 machine: `make run` and `make test`.
BUILD      ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
EVAL_OUT ?= build-eval
EVAL_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench fuzz eval install package clean

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/quintrel

# The Release build installed under PREFIX (DESTDIR is honoured): the libraries, headers,
# CMake package, pkg-config files, quintrel-read and its manual, the Python module and
# quintrel-batch; the last line says which PYTHONPATH finds the module.
install: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The same as Debian packages, installing under /usr: $(PACKAGE_BUILD)/*.deb, one for each
# library, the development files, quintrel-read, the Python module and the window.
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The test build is clang's and builds every target: the fuzz targets run briefly over
# their seeds, each benchmark runs once, and the examples are built against the
# installed package, so that none of them can rot.
test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUINTREL_SANITIZE=ON -DQUINTREL_FUZZ=ON -DQUINTREL_BENCH=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The read, its stages and the floor; then the same pages read by zxing-cpp and ZBar
# side by side with ours, when both were found.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTREL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./$(BENCH_BUILD)/bench/quintrel-bench
	if [ -x $(BENCH_BUILD)/bench/peers/quintrel-peers ]; then ./$(BENCH_BUILD)/bench/peers/quintrel-peers; fi

# The corpora of the orientation and robustness issues, written under $(EVAL_OUT)/ when
# missing, read by quintrel-read, zxing-cpp and ZBar; prints the tables and the targets.
# EVAL_ARGS=--quick for small corpora. Not part of `make test`.
eval: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j2
	/usr/bin/python3 eval/evaluate.py --out $(EVAL_OUT) --reader $(BUILD)/cli/quintrel-read $(EVAL_ARGS)

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTREL_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
