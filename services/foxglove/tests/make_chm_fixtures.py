#!/usr/bin/env python3
"""Builds the CHM test fixtures with chmcmd: make_chm_fixtures.py OUTPUT_DIR.

Each fixture is a small help project written here and compiled by chmcmd;
hostile.chm is a compiled one whose object names are then patched in place.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

PAGE = '<html><head><title>{0}</title>{1}</head><body><h1>{0}</h1>{2}</body></html>\n'


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(rgb) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


# A 1x1 GIF, one colour.
GIF = (b'GIF89a\x01\x00\x01\x00\x80\x00\x00\x2d\x6a\x4f\xff\xff\xff'
       b',\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;')


def sitemap(entries):
    """entries: nested list of (name, local or None, children)."""
    out = ['<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<HEAD>\n<!-- Sitemap 1.0 -->\n'
           '</HEAD><BODY>\n<OBJECT type="text/site properties">\n'
           '\t<param name="Window Styles" value="0x800025">\n</OBJECT>\n']

    def walk(items):
        out.append('<UL>\n')
        for name, local, children in items:
            out.append('<LI> <OBJECT type="text/sitemap">\n\t<param name="Name" value="%s">\n' % name)
            if local:
                out.append('\t<param name="Local" value="%s">\n' % local)
            out.append('\t</OBJECT>\n')
            if children:
                walk(children)
        out.append('</UL>\n')
    walk(entries)
    out.append('</BODY></HTML>\n')
    return ''.join(out)


def compile_project(work, name, files, contents=None, title='Fixture'):
    project = os.path.join(work, name)
    shutil.rmtree(project, ignore_errors=True)
    os.makedirs(project)
    for path, data in files.items():
        target = os.path.join(project, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as f:
            f.write(data.encode('utf-8') if isinstance(data, str) else data)
    options = ['[OPTIONS]', 'Compatibility=1.1 or later', 'Compiled file=out.chm',
               'Default topic=index.htm', 'Language=0x409 English (United States)', 'Title=' + title]
    if contents is not None:
        with open(os.path.join(project, 'toc.hhc'), 'wb') as f:
            f.write(contents.encode('utf-8'))
        options.append('Contents file=toc.hhc')
    with open(os.path.join(project, 'project.hhp'), 'w') as f:
        f.write('\n'.join(options + ['', '[FILES]'] + sorted(files) + ['']))
    subprocess.run(['chmcmd', '--no-html-scan', 'project.hhp'], cwd=project, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(project, 'out.chm')


def patch_names(data, renames):
    """Renames directory entries in place; each name is stored once, after its length byte."""
    for old, new in renames:
        assert len(old) == len(new) and len(old) < 128
        needle = bytes([len(old)]) + old
        assert data.count(needle) == 1, old
        data = data.replace(needle, bytes([len(new)]) + new)
    return data


def main(out_dir):
    work = os.path.join(out_dir, 'projects')
    os.makedirs(work, exist_ok=True)
    css = '<link rel="stylesheet" href="../css/help.css">'

    # Small tree whose pages are compared byte for byte.
    compile_project(work, 'small', {
        'index.htm': PAGE.format('Home', '', '<p>Start.</p>'),
        'sub/page.htm': PAGE.format('Page', '', '<p>A page.</p>'),
        'sub/other.htm': PAGE.format('Other', '', '<p>Another page.</p>'),
    }, sitemap([('Home', 'index.htm', None),
                ('Chapter', None, [('Page', 'sub/page.htm', None), ('Other', 'sub/other.htm', None)])]))

    # Nested contents, sub-folders, images, a stylesheet, an empty file, UTF-8
    # titles, and the shapes of contents files that parsers trip on.
    nested_toc = sitemap([
        ('Welcome', 'index.htm', None),
        ('Introduction – Введение', 'intro/overview.htm', [('Tools 工具', 'intro/install.htm', None)]),
        ('Guide', None, [
            ('Basics', 'guide/basics.htm', None),
            ('Advanced', None, [('Tuning', 'guide/advanced/tuning.htm', None),
                                ('Limits', 'guide/advanced/limits.htm', None)]),
        ]),
        ('Release notes', 'notes/release notes.htm', None),
    ])
    # Two objects on one line, upper-case parameter names, a parameter split
    # over lines and a stray quote in the text between tags.
    nested_toc = nested_toc.replace(
        '</UL>\n</BODY>',
        'He said "see below\n'
        '<LI> <OBJECT type="text/sitemap"><param name="NAME" value="Empty page"><param name="LOCAL" '
        'value="empty.htm"></OBJECT> <LI> <OBJECT type="text/sitemap"><param name="Name" '
        'value="Glossary"><param\nname="Local" value="glossary.htm#terms"></OBJECT>\n</UL>\n</BODY>')
    compile_project(work, 'nested', {
        'index.htm': PAGE.format('Welcome', '<link rel="stylesheet" href="css/help.css">',
                                 '<img src="images/logo.png"><img src="images/dot.gif">'),
        'css/help.css': 'body { font-family: sans-serif; }\n',
        'images/logo.png': png(24, 16, (45, 106, 79)),
        'images/dot.gif': GIF,
        'intro/overview.htm': PAGE.format('Overview', css, '<p>Введение</p>'),
        'intro/install.htm': PAGE.format('Install', css, '<p>工具</p>'),
        'guide/basics.htm': PAGE.format('Basics', css, '<p>Basics.</p>'),
        'guide/advanced/tuning.htm': PAGE.format('Tuning', '', '<p>Tuning.</p>'),
        'guide/advanced/limits.htm': PAGE.format('Limits', '', '<p>Limits.</p>'),
        'notes/release notes.htm': PAGE.format('Release notes', '', '<p>Notes.</p>'),
        'glossary.htm': PAGE.format('Glossary', '', '<p id="terms">Terms.</p>'),
        'empty.htm': b'',
    }, nested_toc, title='Nested')

    compile_project(work, 'notoc', {
        'index.htm': PAGE.format('Home', '', '<p>No contents.</p>'),
        'sub/page.htm': PAGE.format('Page', '', '<p>A page.</p>'),
    })

    # Names that climb out of the output folder, once patched in.
    hostile = compile_project(work, 'hostile', {
        'index.htm': PAGE.format('Home', '', '<p>Home.</p>'),
        'e1': b'',
        'abcx.htm': 'climbed out\n',
        'qabs/p.htm': 'doubled slash\n',
        'dd/ee/ff/y.htm': 'climbed out twice\n',
        'bsx.htm': 'backslash\n',
        'dotxy.htm': 'dot part\n',
    }, sitemap([('Home', 'index.htm', None), ('Out', '../x.htm', None)]))
    with open(hostile, 'rb') as f:
        data = f.read()
    data = patch_names(data, [
        (b'/e1', b'/..'),                          # zero-length object naming the parent
        (b'/abcx.htm', b'/../x.htm'),              # a file beside the output folder
        (b'/qabs/', b'//abs/'),                    # a folder entry with a doubled slash
        (b'/qabs/p.htm', b'//abs/p.htm'),          # an absolute-looking name
        (b'/dd/ee/ff/', b'/../../ff/'),            # a folder entry climbing out
        (b'/dd/ee/ff/y.htm', b'/dd/../../y.htm'),  # climbing through a folder
        (b'/bsx.htm', b'/a\\b.htm'),               # a backslash in a part
        (b'/dotxy.htm', b'/./dot.htm'),            # a "." part, kept inside
    ])
    for name in ('small', 'nested', 'notoc'):
        shutil.copyfile(os.path.join(work, name, 'out.chm'), os.path.join(out_dir, name + '.chm'))
    with open(os.path.join(out_dir, 'hostile.chm'), 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
