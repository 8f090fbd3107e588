'use strict';
// Calls every path of the binding that takes a buffer from the library (both
// builders, an opening, a refused build, a refused opening, the sealed builders,
// key pairs, key rings and sealed openings) CALLS times in all, and
// fails if the process's resident size grows with the calls. With --control, one
// address per round is deliberately not released, to show that the measure sees a leak.
//
// Usage: DIVOVIVAZEZO_LIBRARY=build/gcc/libDIvOvivaZezo.so.1 node --expose-gc leak-check.js [CALLS] [--control]

const dvz = require('.');
const { load } = require('./lib/library');

const args = process.argv.slice(2);
const control = args.includes('--control');
const calls = Number(args.find((arg) => arg !== '--control') || 100000);
const raw = control ? load().functions : null;
const fno = dvz.fnoAddress('RC', 'LC', 'm', 'p');
const damaged = fno.slice(0, -4);
const key = dvz.generateKeyPair();
const ring = new dvz.KeyRing([key.privateKey]);

function roundOfCalls() {
  dvz.openRequest(dvz.bitanswerAddress('request text'));
  dvz.fnoAddress('RC', 'LC', 'machine', 'product', dvz.Kind.RETURN);
  for (const refused of [() => dvz.bitanswerAddress(''), () => dvz.openRequest(damaged)]) {
    try {
      refused();
    } catch (error) {
      if (!(error instanceof dvz.RequestError)) throw error;
    }
  }
  dvz.openRequest(dvz.sealedFnoAddress(key.publicKey, 'RC', 'LC', 'machine', 'product'), ring);
  new dvz.KeyRing([dvz.generateKeyPair().privateKey]).close();
  if (control) raw.dvz_bitanswer_address(Buffer.from('leaked\0'), 0, [null]);
}

// The resident size once the garbage (koffi's objects among it) is collected.
function residentKiB() {
  global.gc();
  return Math.round(process.memoryUsage().rss / 1024);
}

// The calls in two halves: a leak grows the resident size in both, while V8 now
// and then takes more heap at once, in one of them.
const perRound = 10;
for (let i = 0; i < calls / perRound / 10; ++i) roundOfCalls(); // warm up: allocator and JIT
const sizes = [residentKiB()];
for (const _ of [1, 2]) {
  for (let i = 0; i < calls / perRound / 2; ++i) roundOfCalls();
  sizes.push(residentKiB());
}
const growth = Math.min(sizes[1] - sizes[0], sizes[2] - sizes[1]);
console.log(`leak check${control ? ' (control)' : ''}: ${calls} calls through ${dvz.libraryPath()}: ` +
  `resident ${sizes.join(', ')} KiB at the start and after each half, growth ${growth} KiB per half`);
// 5 000 unreleased addresses (the control, in each half) are some 0.7 MiB.
process.exitCode = growth < 512 ? 0 : 1;
