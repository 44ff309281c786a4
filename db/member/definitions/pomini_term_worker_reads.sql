-- pomini_term_worker_reads(site, first date, last date, card, face site,
-- number without "-"): one worker's terminal reads with their photos, as the
-- face screen shows them, of the session's own member at the site (matched
-- up to its first "_"; a site-bound user names his own site only). His card's
-- reads (never "00000000"), and at a face site the face-tablet reads whose
-- remark names him (field 7 "M": field 6 his card; "J": field 6 his number).
-- Every condition runs in the terminal database, so only his reads come here.
create or replace function pomini_term_worker_reads(p_scode text, p_from text, p_to text,
                                                    p_card text, p_face boolean, p_digits text)
    returns table (kind text, card text, site text, nal text, at text, key text, pic bytea)
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_site text := split_part(coalesce(p_scode, ''), '_', 1);
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    perform pomini_require_site(v_site);
    return query
    select distinct 'I'::text, i.plirfcode::text, i.pliscode::text, i.plinal::text,
           to_char(i.plintime, 'YYYY-MM-DD HH24:MI:SS'),
           case when i.plirfcode = 'ZZZZZZZZ' then btrim(split_part(i.plbigo, '/', 6)) else '' end,
           i.plinpic
      from pomini_link.plrfin i
     where i.member_mid = me and split_part(i.pliscode, '_', 1) = v_site
       and i.plinal between p_from and p_to and i.plinpic is not null
       and ((i.plirfcode = p_card and i.plirfcode <> '00000000')
            or (p_face and i.plirfcode = 'ZZZZZZZZ'
                and split_part(i.plbigo, '/', 2) = 'TABLETF'
                and btrim(split_part(i.plbigo, '/', 6)) <> ''
                and ((btrim(split_part(i.plbigo, '/', 7)) = 'M'
                      and btrim(split_part(i.plbigo, '/', 6)) = p_card)
                  or (btrim(split_part(i.plbigo, '/', 7)) = 'J'
                      and btrim(split_part(i.plbigo, '/', 6)) = p_digits))))
    union
    select 'O', o.plorfcode, o.ploscode, o.plonal, to_char(o.plouttime, 'YYYY-MM-DD HH24:MI:SS'),
           case when o.plorfcode = 'ZZZZZZZZ' then btrim(split_part(o.plbigo, '/', 6)) else '' end,
           o.ploutpic
      from pomini_link.plrfout o
     where o.member_mid = me and split_part(o.ploscode, '_', 1) = v_site
       and o.plonal between p_from and p_to and o.ploutpic is not null
       and ((o.plorfcode = p_card and o.plorfcode <> '00000000')
            or (p_face and o.plorfcode = 'ZZZZZZZZ'
                and split_part(o.plbigo, '/', 2) = 'TABLETF'
                and btrim(split_part(o.plbigo, '/', 6)) <> ''
                and ((btrim(split_part(o.plbigo, '/', 7)) = 'M'
                      and btrim(split_part(o.plbigo, '/', 6)) = p_card)
                  or (btrim(split_part(o.plbigo, '/', 7)) = 'J'
                      and btrim(split_part(o.plbigo, '/', 6)) = p_digits))))
    order by 2, 4, 5;
end
$$;

revoke all on function pomini_term_worker_reads(text, text, text, text, boolean, text) from public;
grant execute on function pomini_term_worker_reads(text, text, text, text, boolean, text)
    to pomini_members;
