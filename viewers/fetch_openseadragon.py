#!/usr/bin/env python3
"""Fetches the pinned OpenSeadragon release from the npm registry.

usage: fetch_openseadragon.py VERSION INTEGRITY DEST

Runs `npm pack openseadragon@VERSION`, checks the tarball against INTEGRITY
(the registry's "sha512-<base64>" value, kept in viewers/CMakeLists.txt), and
puts into DEST what the viewer archives carry: openseadragon.min.js, its
button images and its licence, then DEST/fetched.stamp. Any failure ends
the build with a message saying what to do.
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

PACKAGE = 'openseadragon'


def fail(text):
    sys.exit('fetch_openseadragon.py: ' + text)


def main(argv):
    if len(argv) != 4:
        fail('usage: fetch_openseadragon.py VERSION INTEGRITY DEST')
    version, integrity, dest = argv[1:]
    npm = shutil.which('npm')
    if not npm:
        fail('npm is missing: the viewer archives need OpenSeadragon from the npm '
             'registry (install the Debian packages nodejs and npm).')
    with tempfile.TemporaryDirectory() as scratch:
        spec = '%s@%s' % (PACKAGE, version)
        run = subprocess.run([npm, 'pack', spec, '--pack-destination', scratch,
                              '--silent', '--no-fund', '--no-audit'],
                             cwd=scratch, capture_output=True, text=True)
        if run.returncode != 0:
            fail('could not fetch %s from the npm registry (npm pack exited with %d):\n%s%s'
                 % (spec, run.returncode, run.stdout, run.stderr))
        tarball = os.path.join(scratch, '%s-%s.tgz' % (PACKAGE, version))
        if not os.path.isfile(tarball):
            fail('npm pack did not write ' + tarball)
        with open(tarball, 'rb') as f:
            digest = 'sha512-' + base64.b64encode(hashlib.sha512(f.read()).digest()).decode()
        if digest != integrity:
            fail('%s does not match the pinned integrity value:\n  got      %s\n  expected %s'
                 % (spec, digest, integrity))

        wanted = {'package/LICENSE.txt': 'LICENSE.txt',
                  'package/build/openseadragon/openseadragon.min.js': 'openseadragon.min.js'}
        images = 'package/build/openseadragon/images/'
        staging = dest + '.part'
        shutil.rmtree(staging, ignore_errors=True)
        os.makedirs(os.path.join(staging, 'images'))
        with tarfile.open(tarball, 'r:gz') as archive:
            for member in archive.getmembers():
                target = wanted.get(member.name)
                if target is None and member.name.startswith(images) and member.name.endswith('.png'):
                    base = member.name[len(images):]
                    if '/' not in base:
                        target = 'images/' + base
                if target is None or not member.isfile():
                    continue
                with archive.extractfile(member) as src, \
                        open(os.path.join(staging, target), 'wb') as out:
                    shutil.copyfileobj(src, out)
        for target in wanted.values():
            if not os.path.isfile(os.path.join(staging, target)):
                fail('%s has no %s' % (spec, target))
        with open(os.path.join(staging, 'fetched.stamp'), 'w') as stamp:
            stamp.write(spec + ' ' + integrity + '\n')
        shutil.rmtree(dest, ignore_errors=True)
        os.replace(staging, dest)


if __name__ == '__main__':
    main(sys.argv)
