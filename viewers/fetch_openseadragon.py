#!/usr/bin/env python3
"""Fetches the pinned OpenSeadragon release from the npm registry.

usage: fetch_openseadragon.py VERSION INTEGRITY DEST

Downloads the release's tarball from the registry (no npm needed), checks
it against INTEGRITY (the registry's "sha512-<base64>" value, kept in
viewers/CMakeLists.txt), and puts into DEST what the viewer archives carry:
openseadragon.min.js, its button images and its licence, then
DEST/fetched.stamp. Any failure ends the build with a message saying what
went wrong. TESSELOR_NPM_REGISTRY overrides the registry's address, for a
mirror.
"""
import base64
import hashlib
import io
import os
import shutil
import sys
import tarfile
import urllib.error
import urllib.request

PACKAGE = 'openseadragon'
REGISTRY = os.environ.get('TESSELOR_NPM_REGISTRY', 'https://registry.npmjs.org').rstrip('/')


def fail(text):
    sys.exit('fetch_openseadragon.py: ' + text)


def download(url):
    try:
        with urllib.request.urlopen(url, timeout=60) as response:
            return response.read()
    except (urllib.error.URLError, OSError) as error:
        fail('could not fetch %s: %s\nThe viewer archives need this OpenSeadragon release; '
             'the build cannot go on without it.' % (url, error))


def main(argv):
    if len(argv) != 4:
        fail('usage: fetch_openseadragon.py VERSION INTEGRITY DEST')
    version, integrity, dest = argv[1:]
    url = '%s/%s/-/%s-%s.tgz' % (REGISTRY, PACKAGE, PACKAGE, version)
    data = download(url)
    digest = 'sha512-' + base64.b64encode(hashlib.sha512(data).digest()).decode()
    if digest != integrity:
        fail('%s does not match the pinned integrity value:\n  got      %s\n  expected %s'
             % (url, digest, integrity))

    wanted = {'package/LICENSE.txt': 'LICENSE.txt',
              'package/build/openseadragon/openseadragon.min.js': 'openseadragon.min.js'}
    images = 'package/build/openseadragon/images/'
    staging = dest + '.part'
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(os.path.join(staging, 'images'))
    with tarfile.open(fileobj=io.BytesIO(data), mode='r:gz') as archive:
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
            fail('%s has no %s' % (url, target))
    with open(os.path.join(staging, 'fetched.stamp'), 'w') as stamp:
        stamp.write('%s@%s %s\n' % (PACKAGE, version, integrity))
    shutil.rmtree(dest, ignore_errors=True)
    os.replace(staging, dest)


if __name__ == '__main__':
    main(sys.argv)
