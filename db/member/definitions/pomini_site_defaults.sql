-- A new site's working-time rows, their title rows and its "총공종"
-- sub-construction: the one definition the site screen and the demo seed use.
-- Start 08:00; bands end at 12, 13, 15, 16 and 18 o'clock with 180/0/120/0/120
-- minutes and 0.5/0/0.2/0/0.3 units.  Rows left under the code by a site
-- removed by hand are replaced, so they cannot block the new site.
create or replace function pomini_site_defaults(p_mid varchar, p_scode varchar, p_user varchar)
    returns integer
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    t text;
begin
    foreach t in array array['plsitetime', 'plsitetime2', 'plsitetime3'] loop
        execute format('delete from %I where member_mid = $1 and scode = $2', t)
            using p_mid, p_scode;
        execute format(
            'insert into %I (member_mid, scode, inhour1, inmin1, outhour1, outhour2, outhour3, '
            'outhour4, outhour5, nextday, intertime1, intertime2, intertime3, intertime4, '
            'intertime5, wrgong11, wrgong12, wrgong13, wrgong14, wrgong15, auhour1, auhour2, '
            'aumin1, aumin2, tintime, touttime, startdate, overtime) values ($1, $2, 8, 0, 12, '
            '13, 15, 16, 18, ''000000000000000'', 180, 0, 120, 0, 120, 0.5, 0, 0.2, 0, 0.3, 6, '
            '16, 0, 0, ''0'', ''1'', ''20150101'', 40)', t)
            using p_mid, p_scode;
    end loop;
    delete from pltimetitle where member_mid = p_mid and scode = p_scode;
    insert into pltimetitle (member_mid, scode, gubun, userid, regdate)
        select p_mid, p_scode, g, p_user, localtimestamp(0)
        from unnest(array['0', '2', '3']) g;
    insert into subconst (site_member_mid, site_scode, sucode, suname)
        values (p_mid, p_scode, '##########', '총공종')
        on conflict (site_member_mid, site_scode, sucode) do update set suname = excluded.suname;
    return 1;
end
$$;

comment on function pomini_site_defaults(varchar, varchar, varchar) is
    'Working-time, title and sub-construction rows of a new site; leftovers under the code are replaced.';
revoke all on function pomini_site_defaults(varchar, varchar, varchar) from public;
grant execute on function pomini_site_defaults(varchar, varchar, varchar) to pomini_members;
