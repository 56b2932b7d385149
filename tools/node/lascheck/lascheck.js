#!/usr/bin/env node
// Reads LAS files with the `copc` package (an independent LAS 1.2/1.4 reader)
// to check the files that our writer produces.
//
//   node lascheck.js print FILE          header and points as JSON
//   node lascheck.js summary FILE        header, point count, sums over all points and read time as JSON
//   node lascheck.js check DIR           compares every DIR/NAME.las with DIR/NAME.json (the
//                                        points that were written); exits 1 on any difference
//   node lascheck.js foreign DIR         compares the files of the test script lasfiles.py (other
//                                        writers' LAS files) with what it says they hold, exactly,
//                                        for the versions copc reads (1.2 and 1.4); exits 1 on any difference
'use strict';

const fs = require('fs');
const path = require('path');
const { Las } = require('copc');

function load(file) {
  const buffer = fs.readFileSync(file);
  const header = Las.Header.parse(buffer);
  const start = header.pointDataOffset;
  const end = start + header.pointCount * header.pointDataRecordLength;
  if (end > buffer.length) throw new Error(`${file}: ${header.pointCount} points do not fit in ${buffer.length} bytes`);
  const view = Las.View.create(buffer.subarray(start, end), header);
  return { header, view };
}

function headerJson(header) {
  return {
    version: `${header.majorVersion}.${header.minorVersion}`,
    systemIdentifier: header.systemIdentifier,
    headerLength: header.headerLength,
    pointDataOffset: header.pointDataOffset,
    vlrCount: header.vlrCount,
    pointDataRecordFormat: header.pointDataRecordFormat,
    pointDataRecordLength: header.pointDataRecordLength,
    pointCount: header.pointCount,
    scale: header.scale,
    offset: header.offset,
    min: header.min,
    max: header.max,
  };
}

function getters(view) {
  const get = (name) => (view.dimensions[name] ? view.getter(name) : null);
  return {
    x: get('X'), y: get('Y'), z: get('Z'), intensity: get('Intensity'),
    red: get('Red'), green: get('Green'), blue: get('Blue'), gpsTime: get('GpsTime'),
  };
}

function points(view) {
  const g = getters(view);
  const out = [];
  for (let i = 0; i < view.pointCount; ++i) {
    out.push({
      x: g.x(i), y: g.y(i), z: g.z(i), intensity: g.intensity(i),
      rgb: g.red ? [g.red(i), g.green(i), g.blue(i)] : null,
      gpsTime: g.gpsTime ? g.gpsTime(i) : null,
    });
  }
  return out;
}

function print(file) {
  const { header, view } = load(file);
  console.log(JSON.stringify({ header: headerJson(header), points: points(view) }, null, 1));
}

function summary(file) {
  const started = process.hrtime.bigint();
  const { header, view } = load(file);
  const g = getters(view);
  const sums = { x: 0, y: 0, z: 0, intensity: 0, red: 0, gpsTime: 0 };
  for (let i = 0; i < view.pointCount; ++i) {
    sums.x += g.x(i);
    sums.y += g.y(i);
    sums.z += g.z(i);
    sums.intensity += g.intensity(i);
    if (g.red) sums.red += g.red(i);
    if (g.gpsTime) sums.gpsTime += g.gpsTime(i);
  }
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const bytes = fs.statSync(file).size;
  console.log(JSON.stringify({
    header: headerJson(header), sums, seconds,
    pointsPerSecond: view.pointCount / seconds, megabytesPerSecond: bytes / 1e6 / seconds,
    peakRssMegabytes: process.resourceUsage().maxRSS / 1024,
  }, null, 1));
}

// Compares one file with the points that were written into it. Positions are
// written rounded to the nearest millimetre from the header's offset (0
// unless NAME.json names another), so each read coordinate lies within half a
// millimetre of the written one (and a micrometre for the arithmetic of the
// doubles). The header's bounds are those of the stored positions.
function checkFile(lasFile, expected) {
  const errors = [];
  const expect = (ok, what) => { if (!ok) errors.push(what); };
  const { header, view } = load(lasFile);
  const h = headerJson(header);
  const offset = expected.offset || [0, 0, 0];
  expect(h.version === '1.4', `version ${h.version}`);
  expect(h.systemIdentifier === 'OS0', `system identifier "${h.systemIdentifier}"`);
  expect(h.headerLength === 375 && h.pointDataOffset === 375 && h.vlrCount === 0, 'header length, offset or VLR count');
  expect(h.pointDataRecordFormat === expected.format, `format ${h.pointDataRecordFormat}`);
  expect(h.pointDataRecordLength === { 1: 28, 2: 26, 3: 34 }[expected.format], `record length ${h.pointDataRecordLength}`);
  expect(h.pointCount === expected.points.length, `point count ${h.pointCount}`);
  expect(h.scale.every((s) => s === 0.001), `scale ${h.scale}`);
  expect(h.offset.every((o, k) => o === offset[k]), `offset ${h.offset} != ${offset}`);
  const axes = ['x', 'y', 'z'];
  const read = points(view);
  axes.forEach((axis, k) => {
    const values = read.map((p) => p[axis]);
    const min = values.length ? Math.min(...values) : Number.MAX_VALUE;
    const max = values.length ? Math.max(...values) : -Number.MAX_VALUE;
    expect(h.min[k] === min, `min ${axis} ${h.min[k]} != ${min}`);
    expect(h.max[k] === max, `max ${axis} ${h.max[k]} != ${max}`);
  });
  const hasRgb = expected.format !== 1;
  const hasTime = expected.format !== 2;
  read.forEach((p, i) => {
    const e = expected.points[i];
    axes.forEach((axis, k) => {
      const ok = Math.abs(p[axis] - e[axis]) <= 0.0005 + 1e-6;
      expect(ok, `point ${i} ${axis} ${p[axis]} for ${e[axis]}`);
    });
    expect(p.intensity === e.intensity, `point ${i} intensity ${p.intensity} != ${e.intensity}`);
    if (hasRgb) expect(p.rgb && p.rgb.join() === e.rgb.join(), `point ${i} rgb ${p.rgb} != ${e.rgb}`);
    else expect(p.rgb === null, `point ${i} has a colour in format 1`);
    if (hasTime) expect(p.gpsTime === e.gpsTime, `point ${i} GPS time ${p.gpsTime} != ${e.gpsTime}`);
    else expect(p.gpsTime === null, `point ${i} has a GPS time in format 2`);
  });
  return errors;
}

function check(dir) {
  const names = fs.readdirSync(dir).filter((n) => n.endsWith('.json')).sort();
  if (names.length === 0) {
    console.error(`no expectations in ${dir}`);
    return 1;
  }
  let failed = 0;
  for (const name of names) {
    const base = name.slice(0, -'.json'.length);
    const expected = JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
    let errors;
    try {
      errors = checkFile(path.join(dir, `${base}.las`), expected);
    } catch (e) {
      errors = [String(e)];
    }
    if (errors.length) {
      ++failed;
      console.log(`FAIL ${base}.las: ${errors.slice(0, 10).join('; ')}`);
    } else {
      console.log(`ok   ${base}.las (format ${expected.format}, ${expected.points.length} points)`);
    }
  }
  console.log(`lascheck: ${names.length - failed} files match, ${failed} differ`);
  return failed ? 1 : 0;
}

// The files of the test script: every value exactly as the script computed it.
function checkForeign(dir) {
  const names = fs.readdirSync(dir).filter((n) => n.endsWith('.json')).sort();
  let failed = 0;
  let checked = 0;
  for (const name of names) {
    const base = name.slice(0, -'.json'.length);
    const expected = JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
    if (expected.refused || !['1.2', '1.4'].includes(expected.version)) continue;
    ++checked;
    const { header, view } = load(path.join(dir, `${base}.las`));
    const read = points(view);
    const errors = [];
    if (read.length !== expected.points.length) errors.push(`${read.length} points for ${expected.points.length}`);
    read.forEach((p, i) => {
      const e = expected.points[i];
      for (const key of ['x', 'y', 'z', 'intensity', 'gpsTime']) {
        if (p[key] !== e[key]) errors.push(`point ${i} ${key} ${p[key]} != ${e[key]}`);
      }
      if (JSON.stringify(p.rgb) !== JSON.stringify(e.rgb)) errors.push(`point ${i} rgb ${p.rgb} != ${e.rgb}`);
    });
    if (errors.length) ++failed;
    console.log(`${errors.length ? 'FAIL' : 'ok  '} ${base}.las (${header.majorVersion}.${header.minorVersion}, format ${header.pointDataRecordFormat})${errors.length ? ': ' + errors.slice(0, 5).join('; ') : ''}`);
  }
  console.log(`lascheck: ${checked - failed} of ${checked} foreign files match`);
  return failed || checked === 0 ? 1 : 0;
}

const [mode, target] = process.argv.slice(2);
if (mode === 'print' && target) print(target);
else if (mode === 'summary' && target) summary(target);
else if (mode === 'check' && target) process.exitCode = check(target);
else if (mode === 'foreign' && target) process.exitCode = checkForeign(target);
else {
  console.error('usage: lascheck.js print FILE | summary FILE | check DIR | foreign DIR');
  process.exitCode = 2;
}
